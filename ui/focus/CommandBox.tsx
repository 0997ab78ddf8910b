// The quick-capture line: it guesses what the text means as it is typed and
// acts on Enter. Escape clears it without closing the island.
import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { openUrl } from '../host/bridge';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { marketViewState } from '../market/watch';
import { pushAlert } from '../state/alerts';
import { uiStore, useSettings, useUi } from '../state/stores';
import { addTodo, startCustomTimer, taskAddedText } from './actions';
import { calcFormat, calcPlain } from './calc';
import { claimCapture } from './capture';
import { guessCommand, type Guess } from './guess';
import './focus.css';

export const searchAddress = 'https://www.google.com/search';

export function searchUrl(query: string): string {
  return `${searchAddress}?q=${encodeURIComponent(query)}`;
}

function copyText(text: string): void {
  // Refused when the page has no clipboard permission; the alert still shows the result.
  navigator.clipboard?.writeText(text).catch(() => {});
}

/** What Enter does with a guess; `text` is the line as typed. */
export function runGuess(guess: Guess, text: string): void {
  switch (guess.kind) {
    case 'timer': {
      const minutes = startCustomTimer(guess.minutes);
      pushAlert({
        icon: 'timer',
        title: localize('Timer {n} menit', { n: minutes }),
        text: localize('Dimulai'),
        tone: 'info',
        ttl: 2500,
      });
      break;
    }
    case 'search':
      openUrl(searchUrl(guess.query));
      break;
    case 'calc':
      copyText(calcPlain(guess.value));
      pushAlert({
        icon: 'copy',
        title: calcFormat(guess.value),
        text: localize('Hasil disalin ke clipboard'),
        tone: 'info',
        ttl: 3000,
      });
      break;
    case 'market':
      marketViewState.set({ selected: guess.symbol, group: 'all' });
      uiStore.set({ view: 'market' });
      break;
    case 'task': {
      const todo = addTodo(text);
      if (todo) {
        pushAlert({ icon: 'check', title: localize('Tugas ditambahkan'), text: taskAddedText(todo), tone: 'up', ttl: 2500 });
      }
      break;
    }
  }
}

export function CommandBox({ placeholder }: { placeholder?: string }) {
  const [text, setText] = useState('');
  const watch = useSettings((s) => s.watch);
  const captureTick = useUi((s) => s.captureTick);
  const input = useRef<HTMLInputElement>(null);
  const guess = guessCommand(text, watch);

  useEffect(() => {
    if (claimCapture(captureTick)) input.current?.focus();
  }, [captureTick]);

  const onKeyDown = (e: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      if (!guess) return;
      runGuess(guess, text);
      setText('');
    } else if (e.key === 'Escape') {
      // The island closes on Escape anywhere in the page; here it only leaves the box.
      e.stopPropagation();
      setText('');
      e.currentTarget.blur();
    }
  };

  return (
    <div class="cmd">
      <label class="cmd-in">
        <Icon name="search" size={15} />
        <input
          dir="auto"
          ref={input}
          type="text"
          spellcheck={false}
          value={text}
          placeholder={placeholder ?? localize('Tugas: “rapat besok jam 10” · =12*3 · timer 25 · cari …')}
          onInput={(e) => setText(e.currentTarget.value)}
          onKeyDown={onKeyDown}
        />
      </label>
      {guess && <div class="cmd-hint">{guess.hint}</div>}
    </div>
  );
}
