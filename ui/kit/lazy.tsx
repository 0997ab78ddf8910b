// Components fetched on first use. The closed island's script carries none of
// them; a view, card or tab arrives as its own chunk the first time it shows,
// and renders inside its own boundary, so one that throws fails in its place.
import type { ComponentChildren, ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { Contained } from './Contained';
import { debugLog } from './debugLog';

export type Loader = () => Promise<ComponentType>;

const loaded = new Map<Loader, ComponentType>();
const pending = new Map<Loader, Promise<ComponentType>>();
const known = new Set<Loader>();

/** Marks a loader the page owns, so `preloadAll` can fetch it ahead of time. */
export function lazy(loader: Loader): Loader {
  known.add(loader);
  return loader;
}

function fetchOnce(loader: Loader): Promise<ComponentType> {
  let p = pending.get(loader);
  if (!p) {
    p = loader().then((component) => {
      loaded.set(loader, component);
      return component;
    });
    // A failed fetch may be tried again the next time the component shows.
    p.catch(() => pending.delete(loader));
    pending.set(loader, p);
  }
  return p;
}

interface LazyProps {
  load: Loader;
  /** Names the part in the debug log when it fails. */
  name?: string;
  /** Stands in for the part when it throws; the failure line when absent. */
  fallback?: () => ComponentChildren;
}

/** Renders the loaded component, contained; nothing until it has arrived. */
export function Lazy({ load, name = 'lazy', fallback }: LazyProps) {
  const [Component, setComponent] = useState<ComponentType | undefined>(() => loaded.get(load));
  useEffect(() => {
    if (Component) return undefined;
    let live = true;
    fetchOnce(load).then(
      (c) => {
        if (live) setComponent(() => c);
      },
      (err: unknown) => debugLog('load', err),
    );
    return () => {
      live = false;
    };
  }, [load, Component]);
  if (!Component) return null;
  return (
    <Contained key={load} name={name} fallback={fallback}>
      <Component />
    </Contained>
  );
}

/**
 * Fetches the given loaders and every one marked with `lazy`, including those
 * that modules fetched on the way mark, so later renders need no waiting.
 */
export async function preloadAll(extra: readonly Loader[] = []): Promise<void> {
  const done = new Set<Loader>();
  for (;;) {
    const next = [...extra, ...known].filter((l) => !done.has(l));
    if (next.length === 0) return;
    for (const l of next) done.add(l);
    await Promise.all(next.map(fetchOnce));
  }
}
