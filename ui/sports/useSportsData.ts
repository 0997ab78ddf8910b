// Binds a list to one cache key: loads when the key changes or on reload, and
// keeps only the answer for the key now shown. Older data shown while a load
// goes on is replaced when that load's fresh answer arrives.
import { useEffect, useRef, useState } from 'preact/hooks';
import { clearSportsCache, onFreshAnswer, startLoad } from './load';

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
    const { p, keys } = startLoad(loaderRef.current);
    // Asked again, the loader answers the fresh value from memory at once.
    const unfollow = onFreshAnswer((fresh) => {
      if (live && keys.includes(fresh)) setCount((c) => c + 1);
    });
    p.then(
      (data) => live && setAnswer({ key, data }),
      (err: unknown) => {
        const message = err instanceof Error ? err.message : typeof err === 'string' ? err : '';
        if (live) setAnswer({ key, err: message || 'error' });
      },
    );
    return () => {
      live = false;
      unfollow();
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

