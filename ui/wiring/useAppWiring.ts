// The root view's hook around the wiring: started after the first render, torn
// down only when the page goes away.
import { useEffect } from 'preact/hooks';
import { startWiring } from './wiring';

export function useAppWiring(): void {
  useEffect(() => startWiring(), []);
}
