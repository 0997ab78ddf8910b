// The AI tab: the provider, its model and address, the system instruction and
// the provider's key. The key goes from the field straight to the host's
// keyring and is never kept here, in the settings or anywhere on the page.
import { useEffect, useRef, useState } from 'preact/hooks';
import { invokeSafe, invokeStrict, isDesktop } from '../host/bridge';
import { platformDefaults } from '../host/platform';
import { localize, localizeError } from '../i18n/language';
import { SettingRow } from '../settings/SettingRow';
import { setSettings, useSettings } from '../state/stores';
import { chatTarget } from './chat';
import { aiProviderDefaults } from './defaults';
import { aiProvider, aiProviders, secretName } from './providers';
import type { AiProviderConfig, AiProviderId, AiSettings } from './records';
import './assistant.css';

function setProviderConfig(id: AiProviderId, change: Partial<AiProviderConfig>): void {
  setSettings((s) => ({ ai: { ...s.ai, cfg: { ...s.ai.cfg, [id]: { ...s.ai.cfg[id], ...change } } } }));
}

function setAi(change: Partial<AiSettings>): void {
  setSettings((s) => ({ ai: { ...s.ai, ...change } }));
}

const errorMessage = (err: unknown) => localizeError(err instanceof Error ? err.message : String(err));

/** Made afresh for each provider, so its field and status start empty. */
function KeyRow({ id, needsKey }: { id: AiProviderId; needsKey: boolean }) {
  const [field, setField] = useState('');
  const [stored, setStored] = useState(false);
  const [status, setStatus] = useState('');
  // Answers that arrive after the user picked another provider belong to the old one.
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    if (isDesktop) {
      void invokeSafe('secret_has', { name: secretName(id) }).then((v) => {
        if (live.current) setStored(v === true);
      });
    }
    return () => {
      live.current = false;
    };
  }, [id]);

  const save = async () => {
    try {
      await invokeStrict('secret_set', { name: secretName(id), value: field });
      if (!live.current) return;
      setField('');
      setStored(true);
      setStatus(localize(platformDefaults().texts.keySaved));
    } catch (err) {
      if (live.current) setStatus(localize('Gagal menyimpan: {m}', { m: errorMessage(err) }));
    }
  };

  const remove = async () => {
    try {
      await invokeStrict('secret_delete', { name: secretName(id) });
      if (!live.current) return;
      setStored(false);
      setStatus(localize('API key dihapus.'));
    } catch (err) {
      if (live.current) setStatus(localize('Gagal menghapus: {m}', { m: errorMessage(err) }));
    }
  };

  return (
    <>
      <div class="ai-lbl">
        API key
        {!needsKey && ` ${localize('(opsional)')}`}
        {stored && <span class="up"> {localize('· tersimpan')}</span>}
      </div>
      <div class="ai-key">
        <input
          type="password"
          autocomplete="off"
          value={field}
          placeholder={stored ? localize('•••••••• (ganti dengan key baru)') : localize('tempel API key')}
          onInput={(e) => setField(e.currentTarget.value)}
        />
        <button type="button" class="btn on" disabled={field.trim() === ''} onClick={() => void save()}>
          {localize('Simpan')}
        </button>
        {stored && (
          <button type="button" class="btn danger" onClick={() => void remove()}>
            {localize('Hapus')}
          </button>
        )}
      </div>
      {status && <div class="small dim ai-status">{status}</div>}
    </>
  );
}

export function AiSettingsTab() {
  const ai = useSettings((s) => s.ai);
  const provider = aiProvider(ai.provider);
  const { model, baseUrl } = chatTarget(ai);
  return (
    <>
      <SettingRow label={localize('Penyedia')} desc={provider.hint}>
        <select
          class="ai-sel"
          value={provider.id}
          onChange={(e) => setAi({ provider: e.currentTarget.value as AiProviderId })}
        >
          {aiProviders().map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </SettingRow>
      <div class="ai-form">
        <label class="ai-lbl" for="ai-model">
          Model
        </label>
        <input
          id="ai-model"
          value={model}
          spellcheck={false}
          placeholder={localize('nama model')}
          onInput={(e) => setProviderConfig(provider.id, { model: e.currentTarget.value })}
        />
        <label class="ai-lbl" for="ai-base">
          Base URL
        </label>
        <input
          id="ai-base"
          value={baseUrl}
          spellcheck={false}
          onInput={(e) => setProviderConfig(provider.id, { baseUrl: e.currentTarget.value })}
        />
        <KeyRow key={provider.id} id={provider.id} needsKey={provider.needsKey} />
        <div class="small dim ai-note">
          {localize(platformDefaults().texts.keyNote)}
          {provider.id === 'ollama' && localize(' (di komputermu sendiri)')}.
        </div>
        <div>
          <button
            type="button"
            class="linklike"
            onClick={() => setProviderConfig(provider.id, { ...aiProviderDefaults[provider.id] })}
          >
            {localize('Kembalikan model & URL bawaan')}
          </button>
        </div>
        <label class="ai-lbl" for="ai-system">
          {localize('Instruksi sistem')}
        </label>
        <textarea
          dir="auto"
          id="ai-system"
          rows={3}
          value={ai.system}
          onInput={(e) => setAi({ system: e.currentTarget.value })}
        />
      </div>
    </>
  );
}
