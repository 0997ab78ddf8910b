// Settings → Focus: the period lengths and the water reminder.
import { localize } from '../i18n/language';
import { Toggle } from '../kit/primitives';
import { NumberStepper, SettingRow } from '../settings/SettingRow';
import { defaultSettings, setSettings, useSettings } from '../state/stores';
import type { WaterSettings } from '../tools/records';
import type { PomodoroSettings } from './records';
import { pomodoroRanges, repairPomodoro, repairWater, waterRanges } from './repair';

export function FocusSettingsTab() {
  const pomodoro = repairPomodoro(useSettings((s) => s.pomodoro), defaultSettings.pomodoro);
  const water = repairWater(useSettings((s) => s.water), defaultSettings.water);
  // Written over the stored group, so fields another build keeps there survive a stepper.
  const setPomodoro = (patch: Partial<PomodoroSettings>) =>
    setSettings((s) => ({ pomodoro: { ...s.pomodoro, ...repairPomodoro(s.pomodoro, defaultSettings.pomodoro), ...patch } }));
  const setWater = (patch: Partial<WaterSettings>) =>
    setSettings((s) => ({ water: { ...s.water, ...repairWater(s.water, defaultSettings.water), ...patch } }));
  const min = localize(' mnt');
  const length = (key: keyof PomodoroSettings, suffix: string) => (
    <NumberStepper
      value={pomodoro[key]}
      min={pomodoroRanges[key][0]}
      max={pomodoroRanges[key][1]}
      suffix={suffix}
      onChange={(v) => setPomodoro({ [key]: v })}
    />
  );
  return (
    <>
      <SettingRow label={localize('Durasi fokus')}>{length('focus', min)}</SettingRow>
      <SettingRow label={localize('Istirahat pendek')}>{length('short', min)}</SettingRow>
      <SettingRow label={localize('Istirahat panjang')}>{length('long', min)}</SettingRow>
      <SettingRow label={localize('Istirahat panjang tiap')}>{length('longEvery', localize(' sesi'))}</SettingRow>
      <SettingRow label={localize('Pengingat minum air')}>
        <Toggle on={water.enabled} label={localize('Pengingat minum air')} onChange={(enabled) => setWater({ enabled })} />
      </SettingRow>
      <SettingRow label={localize('Interval pengingat')}>
        <NumberStepper
          value={water.everyMin}
          min={waterRanges.everyMin[0]}
          max={waterRanges.everyMin[1]}
          suffix={min}
          onChange={(everyMin) => setWater({ everyMin })}
        />
      </SettingRow>
      <SettingRow label={localize('Target harian')}>
        <NumberStepper
          value={water.goal}
          min={waterRanges.goal[0]}
          max={waterRanges.goal[1]}
          suffix={localize(' gelas')}
          onChange={(goal) => setWater({ goal })}
        />
      </SettingRow>
    </>
  );
}
