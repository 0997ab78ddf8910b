// Binds a list to one cache key: loads when the key changes or on reload, and
// keeps only the answer for the key now shown.
import { useEffect, useRef, useState } from 'preact/hooks';
import { clearSportsCache } from './load';

export interface SportsData<T> {
  data: T | undefined;
  err: string | undefined;
  loading: boolean;
  reload: () => void;
}

export function useSportsData<T>(key: string, loader: () => Promise<T>): SportsData<T> {
  const [answer, setAnswer] = useState<{ key: string; data?: T; err?: string } | null>(null);
  const [count, setCount] = useState(0);
  const loaderRef = useRef(loader);
  loaderRef.current = loader;

  useEffect(() => {
    let live = true;
    let p: Promise<T>;
    try {
      p = loaderRef.current();
    } catch (err) {
      p = Promise.reject(err);
    }
    p.then(
      (data) => live && setAnswer({ key, data }),
      (err: unknown) => {
        const message = err instanceof Error ? err.message : typeof err === 'string' ? err : '';
        if (live) setAnswer({ key, err: message || 'error' });
      },
    );
    return () => {
      live = false;
    };
  }, [key, count]);

  const mine = answer?.key === key ? answer : null;
  return {
    data: mine?.data,
    err: mine?.err,
    loading: mine === null,
    reload: () => {
      clearSportsCache();
      setAnswer(null);
      setCount((c) => c + 1);
    },
  };
}

