// The search box that adds symbols to the watch list.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { SearchHit } from '../host/contract';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { timerSlot } from '../kit/timers';
import { chooseHit, lookupSymbols } from './watch';

export const searchDelayMs = 380;

export function SymbolSearch() {
  const [text, setText] = useState('');
  const [hits, setHits] = useState<SearchHit[]>([]);
  const [busy, setBusy] = useState(false);
  const [timer] = useState(timerSlot);
  // Requests on their way are not cancelled; only the newest one's answer is shown,
  // and none once the text fell short or a hit was chosen.
  const generation = useRef(0);

  useEffect(() => timer.cancel, [timer]);

  const onInput = (value: string) => {
    setText(value);
    timer.cancel();
    generation.current += 1;
    const query = value.trim();
    if (query.length < 2) {
      setHits([]);
      setBusy(false);
      return;
    }
    setBusy(true);
    const mine = generation.current;
    timer.start(searchDelayMs, () => {
      void lookupSymbols(query).then((found) => {
        if (mine !== generation.current) return;
        setHits(found);
        setBusy(false);
      });
    });
  };

  const choose = (hit: SearchHit) => {
    generation.current += 1;
    timer.cancel();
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
              <span class="drop-n" dir="auto">
                {h.name}
              </span>
              <span class="drop-x">{h.exchange}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
