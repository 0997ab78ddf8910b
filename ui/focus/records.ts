// The focus timer's lengths, the task list and today's finished sessions.
export interface PomodoroSettings {
  focus: number;
  short: number;
  long: number;
  longEvery: number;
}

export interface TodoItem {
  id: string;
  text: string;
  due?: number;
  done: boolean;
  createdAt: number;
  preNotified?: boolean;
  dueNotified?: boolean;
}

export interface FocusPart {
  pomodoro: PomodoroSettings;
}

export interface FocusData {
  todos: TodoItem[];
  focusToday: { date: string; sessions: number };
}

export interface FocusUi {
  /** Counts quick-capture requests; the task box takes the keyboard on each new value. */
  captureTick: number;
}

declare module '../state/records' {
  interface Settings extends FocusPart {}
  interface UserData extends FocusData {}
  interface UiState extends FocusUi {}
}
