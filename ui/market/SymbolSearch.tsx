// The search box that adds symbols to the watch list.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { SearchHit } from '../host/contract';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { chooseHit, lookupSymbols } from './watch';

export const searchDelayMs = 380;

export function SymbolSearch() {
  const [text, setText] = useState('');
  const [hits, setHits] = useState<SearchHit[]>([]);
  const [busy, setBusy] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // Requests on their way are not cancelled; only the newest one's answer is shown,
  // and none once the text fell short or a hit was chosen.
  const generation = useRef(0);

  useEffect(() => () => clearTimeout(timer.current), []);

  const onInput = (value: string) => {
    setText(value);
    clearTimeout(timer.current);
    generation.current += 1;
    const query = value.trim();
    if (query.length < 2) {
      setHits([]);
      setBusy(false);
      return;
    }
    setBusy(true);
    const mine = generation.current;
    timer.current = setTimeout(() => {
      void lookupSymbols(query).then((found) => {
        if (mine !== generation.current) return;
        setHits(found);
        setBusy(false);
      });
    }, searchDelayMs);
  };

  const choose = (hit: SearchHit) => {
    generation.current += 1;
    clearTimeout(timer.current);
    chooseHit(hit);
    setText('');
    setHits([]);
    setBusy(false);
  };

  return (
    <div class="addsym-wrap">
      <label class="addsym">
        <Icon name="plus" size={14} />
        <input
          type="text"
          value={text}
          spellcheck={false}
          placeholder={localize('Tambah saham / kripto (mis. BBNI, TSLA, SOL)')}
          onInput={(e) => onInput(e.currentTarget.value)}
        />
        {busy && <span class="dim">…</span>}
      </label>
      {hits.length > 0 && (
        <div class="drop">
          {hits.map((h) => (
            <button type="button" key={h.symbol} onClick={() => choose(h)}>
              <b>{h.symbol}</b>
              <span class="drop-n">{h.name}</span>
              <span class="drop-x">{h.exchange}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
