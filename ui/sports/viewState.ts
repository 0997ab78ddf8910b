// What the sports view shows, kept in memory for the page's life only.
import { createStore } from '../state/store';
import type { MotoClass } from './motogp';

export interface SportsViewState {
  tab: string;
  sub: 'a' | 'b';
  f1Table: 'drivers' | 'teams';
  mgpClass: MotoClass;
  sel: Record<string, string>;
}

export const sportsViewDefaults = (): SportsViewState => ({
  tab: 'motogp',
  sub: 'a',
  f1Table: 'drivers',
  mgpClass: 'motogp',
  sel: {},
});

export let sportsViewState = createStore<SportsViewState>(sportsViewDefaults());

export function createSportsStores(): void {
  sportsViewState = createStore<SportsViewState>(sportsViewDefaults());
}
