// The two building blocks of every settings tab.
import type { ComponentChildren } from 'preact';
import { stepValue } from './edits';

export interface SettingRowProps {
  label: ComponentChildren;
  desc?: ComponentChildren;
  children?: ComponentChildren;
}

export function SettingRow({ label, desc, children }: SettingRowProps) {
  return (
    <div class="st-row">
      <div class="st-l">
        <div class="st-label" dir="auto">
          {label}
        </div>
        {desc && <div class="st-desc">{desc}</div>}
      </div>
      <div class="st-ctl">{children}</div>
    </div>
  );
}

export interface NumberStepperProps {
  value: number;
  min: number;
  max: number;
  onChange: (value: number) => void;
  suffix?: string;
}

export function NumberStepper({ value, min, max, onChange, suffix = '' }: NumberStepperProps) {
  return (
    <div class="num-in">
      <button type="button" aria-label="−" onClick={() => onChange(stepValue(value, -1, min, max))}>
        −
      </button>
      <span class="num">
        {value}
        {suffix}
      </span>
      <button type="button" aria-label="+" onClick={() => onChange(stepValue(value, 1, min, max))}>
        +
      </button>
    </div>
  );
}
