// Tools → Translate: two panes, the languages above, the engine below.
import { useEffect, useState } from 'preact/hooks';
import { localize, localizeError } from '../i18n/language';
import { Icon } from '../kit/icons';
import { after, timerSlot } from '../kit/timers';
import { useStore } from '../state/store';
import {
  knownCode,
  languageName,
  maxInput,
  translateLanguages,
  translateStore,
  translateText,
  type TranslateResult,
  type TranslateState,
} from './translate';
import './translate.css';

export const translateDelayMs = 500;
export const copiedMarkMs = 1400;

/**
 * Source and target after a swap, and the text the input then holds. `result`
 * is the answer for the text now in the input, or null (none yet, an older
 * text's, or an error showing): only that answer's text and detected language
 * are taken. A detected language outside the list would leave the target blank.
 */
export function swapped(state: TranslateState, result: TranslateResult | null, busy: boolean): TranslateState {
  const detected = knownCode(result?.detected) ? result.detected : undefined;
  const to = state.from !== 'auto' ? state.from : (detected ?? (state.to === 'en' ? 'id' : 'en'));
  const text = result?.text && !busy ? result.text : state.text;
  return { text, from: state.to, to };
}

interface Outcome {
  result: TranslateResult | null;
  /** The text the result answers. */
  input: string;
  error: string | null;
  busy: boolean;
}

/** Translates after a pause in typing; an answer to anything but the newest input is dropped. */
function useTranslation(text: string, from: string, to: string, retry: number): Outcome {
  const [outcome, setOutcome] = useState<Outcome>({ result: null, input: '', error: null, busy: false });
  useEffect(() => {
    if (!text.trim()) {
      setOutcome({ result: null, input: '', error: null, busy: false });
      return;
    }
    // The old result stays on screen, dimmed, until the new one arrives.
    setOutcome((o) => ({ ...o, error: null, busy: true }));
    let current = true;
    const cancel = after(translateDelayMs, () => {
      translateText(text, from, to).then(
        (result) => current && setOutcome({ result, input: text, error: null, busy: false }),
        (err: unknown) => {
          if (!current) return;
          const message = err instanceof Error ? err.message : '';
          setOutcome((o) => ({ ...o, error: message || 'error', busy: false }));
        },
      );
    });
    return () => {
      current = false;
      cancel();
    };
  }, [text, from, to, retry]);
  return outcome;
}

function LanguageSelect(props: { value: string; label: string; withAuto?: boolean; onChange: (code: string) => void }) {
  return (
    <select value={props.value} aria-label={props.label} onChange={(e) => props.onChange(e.currentTarget.value)}>
      {props.withAuto && <option value="auto">{localize('Deteksi otomatis')}</option>}
      {translateLanguages.map((l) => (
        <option key={l.code} value={l.code}>
          {languageName(l.code)}
        </option>
      ))}
    </select>
  );
}

export function TranslateView() {
  const store = translateStore();
  const state = useStore(store, (s) => s);
  const [retry, setRetry] = useState(0);
  const [copied, setCopied] = useState(false);
  const [copyTimer] = useState(timerSlot);
  useEffect(() => copyTimer.cancel, [copyTimer]);
  const { result, input, error, busy } = useTranslation(state.text, state.from, state.to, retry);
  // What Swap may take: never an older text's answer, nor one left standing behind an error.
  const own = result && input === state.text && !error ? result : null;

  const blank = !state.text.trim();
  const detected = state.from === 'auto' && result?.detected && result.detected !== state.to ? result.detected : null;
  const swapLabel = localize('Tukar bahasa');

  const copy = () => {
    if (!result?.text) return;
    navigator.clipboard?.writeText(result.text).then(
      () => {
        setCopied(true);
        copyTimer.start(copiedMarkMs, () => setCopied(false));
      },
      () => {},
    );
  };

  let body;
  if (error) {
    body = (
      <div class="tr-error">
        {localize('Gagal menerjemahkan. Periksa koneksi internet.')}
        <br />
        <span class="small tr-why">{localizeError(error)}</span>
        <br />
        <button type="button" class="btn tr-retry" onClick={() => setRetry((n) => n + 1)}>
          <Icon name="refresh" size={13} />
          {localize('Coba lagi')}
        </button>
      </div>
    );
  } else if (result && !blank) {
    body = (
      <div class={busy ? 'tr-out stale' : 'tr-out'} lang={state.to} dir="auto">
        {result.text}
        {result.translit && <div class="tr-translit">{result.translit}</div>}
      </div>
    );
  } else {
    body = <div class="tr-empty dim">{busy ? localize('Menerjemahkan…') : localize('Terjemahan muncul di sini')}</div>;
  }

  return (
    <div class="translate">
      <div class="tr-top">
        <LanguageSelect
          value={state.from}
          label={localize('Bahasa sumber')}
          withAuto
          onChange={(from) => store.set({ from })}
        />
        <button
          type="button"
          class="icon-btn"
          title={swapLabel}
          aria-label={swapLabel}
          onClick={() => store.set(swapped(store.get(), own, busy))}
        >
          <Icon name="swap" size={15} />
        </button>
        <LanguageSelect value={state.to} label={localize('Bahasa tujuan')} onChange={(to) => store.set({ to })} />
        {detected && <span class="chip">{localize('terdeteksi: {lang}', { lang: languageName(detected) })}</span>}
      </div>
      <div class="tr-panes">
        <div class="tr-pane">
          <textarea
            dir="auto"
            value={state.text}
            maxLength={maxInput}
            spellcheck={false}
            placeholder={localize('Ketik atau tempel teks di sini…')}
            onInput={(e) => store.set({ text: e.currentTarget.value })}
          />
          <div class="tr-foot">
            <span class="num">
              {state.text.length}/{maxInput}
            </span>
            {state.text && (
              <button
                type="button"
                class="icon-btn"
                title={localize('Hapus teks')}
                aria-label={localize('Hapus teks')}
                onClick={() => store.set({ text: '' })}
              >
                <Icon name="x" size={13} />
              </button>
            )}
          </div>
        </div>
        <div class="tr-pane">
          <div class="tr-body">{body}</div>
          <div class="tr-foot">
            {busy && <Icon name="refresh" size={13} class="spin" />}
            {result && !error && !blank && (
              <span class="tr-engine">
                {result.source === 'google' ? 'Google Translate' : localize('MyMemory (cadangan)')}
              </span>
            )}
            {result?.text && !error && !blank && (
              <button
                type="button"
                class="icon-btn"
                title={localize('Salin hasil')}
                aria-label={localize('Salin hasil')}
                onClick={copy}
              >
                <Icon name={copied ? 'check' : 'copy'} size={13} />
              </button>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
