// The system panel: processor, memory, network, battery and volume from the
// host's newest sample. It shows only what the host sampled, so a volume
// change shows with the next sample.
import type { JSX } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { invokeSafe } from '../host/bridge';
import type { SysStats } from '../host/contract';
import { fmtGB, fmtRate } from '../i18n/format';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Card, Sparkline } from '../kit/primitives';
import { statsStore, useStats } from '../state/live';
import { lowBatteryLevel } from './popups';
import { memoryPercent, pushCapped, sparkValues } from './history';
import './system.css';

interface Histories {
  cpu: number[];
  down: number[];
}

/** Processor and download histories of the samples that arrive while mounted. */
function useHistories(): Histories {
  const [histories, setHistories] = useState<Histories>({ cpu: [], down: [] });
  useEffect(() => {
    let seen = statsStore.get().sys;
    return statsStore.sub(() => {
      const sample = statsStore.get().sys;
      if (!sample || sample === seen) return;
      seen = sample;
      setHistories((h) => ({ cpu: pushCapped(h.cpu, sample.cpu), down: pushCapped(h.down, sample.netDown) }));
    });
  }, []);
  return histories;
}

const clampPercent = (n: number) => Math.min(100, Math.max(0, n));

function BatteryCard({ sys }: { sys: SysStats }) {
  if (!sys.hasBattery) {
    return (
      <Card title={localize('Baterai')} icon="battery">
        <div class="dim small">{localize('Perangkat ini tidak memiliki baterai')}</div>
      </Card>
    );
  }
  const low = sys.battery <= lowBatteryLevel && !sys.charging;
  return (
    <Card title={localize('Baterai')} icon={sys.charging ? 'plug' : 'battery'}>
      <div class="sys-big num">{sys.battery}%</div>
      <div class={low ? 'bar low' : 'bar'}>
        <i style={{ width: `${clampPercent(sys.battery)}%` }} />
      </div>
      <div class="dim small sys-under">{sys.charging ? localize('Mengisi daya') : localize('Memakai baterai')}</div>
    </Card>
  );
}

function VolumeCard({ sys }: { sys: SysStats }) {
  const shown = Math.round(sys.volume * 100);
  const silent = sys.muted || sys.volume === 0;
  const muteLabel = localize('Senyap');
  const onInput = (e: JSX.TargetedEvent<HTMLInputElement>) => {
    const input = e.currentTarget;
    void invokeSafe('set_volume', { value: Number(input.value) / 100 });
    // The thumb shows the sampled level until the host reports the new one;
    // the sampled value has not changed, so a render would not put it back.
    input.value = String(shown);
  };
  return (
    <Card title="Volume" icon={sys.muted ? 'volume-x' : 'volume'} class="sys-wide">
      <div class="sys-vol">
        <button
          type="button"
          class={sys.muted ? 'icon-btn on' : 'icon-btn'}
          title={muteLabel}
          aria-label={muteLabel}
          aria-pressed={sys.muted}
          onClick={() => void invokeSafe('set_mute', { muted: !sys.muted })}
        >
          <Icon name={silent ? 'volume-x' : 'volume'} size={16} />
        </button>
        <input type="range" min={0} max={100} step={1} value={shown} aria-label="Volume" onInput={onInput} />
        <span class="num sys-vol-n">{shown}</span>
      </div>
    </Card>
  );
}

export function SystemPanel() {
  const sys = useStats((s) => s.sys);
  const histories = useHistories();
  if (!sys) return <p class="dim sys-wait">{localize('Menunggu data sistem…')}</p>;
  const memory = memoryPercent(sys);
  return (
    <div class="sys-grid">
      <Card title="CPU" icon="cpu">
        <div class="sys-big num">{Math.round(sys.cpu)}%</div>
        <Sparkline class="sys-spark" values={sparkValues(histories.cpu)} width={200} height={46} area />
      </Card>
      <Card title={localize('Memori')}>
        <div class="sys-big num">{memory}%</div>
        <div class="bar">
          <i style={{ width: `${clampPercent(memory)}%` }} />
        </div>
        <div class="dim small sys-under">
          {fmtGB(sys.ramUsed)} / {fmtGB(sys.ramTotal)}
        </div>
      </Card>
      <Card title={localize('Jaringan')} icon="wifi">
        <div class="sys-net">
          <span class="up">
            <Icon name="arrowdown" size={13} />
            <b class="num">{fmtRate(sys.netDown)}</b>
          </span>
          <span>
            <Icon name="arrowup" size={13} />
            <b class="num">{fmtRate(sys.netUp)}</b>
          </span>
        </div>
        <Sparkline class="sys-spark" values={sparkValues(histories.down)} width={200} height={34} up area />
      </Card>
      <BatteryCard sys={sys} />
      <VolumeCard sys={sys} />
    </div>
  );
}
