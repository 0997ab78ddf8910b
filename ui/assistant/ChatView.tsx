// The assistant's view: the chat with the chosen provider, the quick prompts
// on the newest clipboard text, a banner while the provider's key is missing
// and the input row.
import { useEffect, useRef, useState } from 'preact/hooks';
import { invokeSafe, isDesktop } from '../host/bridge';
import { localize, localizeError } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Empty } from '../kit/primitives';
import { useStore } from '../state/store';
import { uiStore, useData, useSettings } from '../state/stores';
import { clearChat, chatTarget, sendChat, stopChat } from './chat';
import { ChatMarkdown } from './ChatMarkdown';
import { useFollowEnd } from './followEnd';
import { aiProvider, secretName, shortProviderName, type AiProvider } from './providers';
import type { ChatEntry } from './records';
import { chatStore } from './store';
import './assistant.css';

/** The quick prompts, each in the page language, the clip text after a blank line. */
export function quickPrompts(clip: string): { label: string; prompt: string }[] {
  return [
    { label: localize('Ringkas clipboard'), prompt: localize('Ringkas teks berikut dengan singkat:') },
    { label: localize('Terjemahkan ke Inggris'), prompt: localize('Terjemahkan ke bahasa Inggris:') },
    {
      label: localize('Perbaiki tata bahasa'),
      prompt: localize('Perbaiki tata bahasa dan ejaan teks berikut tanpa mengubah maknanya:'),
    },
  ].map((q) => ({ label: q.label, prompt: `${q.prompt}\n\n${clip}` }));
}

/** Whether the provider's key is stored; null until the host has answered. */
function useHasKey(provider: AiProvider): boolean | null {
  const [hasKey, setHasKey] = useState<boolean | null>(null);
  useEffect(() => {
    if (!provider.needsKey || !isDesktop) {
      setHasKey(true);
      return undefined;
    }
    let live = true;
    setHasKey(null);
    void invokeSafe('secret_has', { name: secretName(provider.id) }).then((v) => {
      if (live) setHasKey(v === true);
    });
    return () => {
      live = false;
    };
  }, [provider.id, provider.needsKey]);
  return hasKey;
}

function Typing() {
  return (
    <span class="typing">
      <i />
      <i />
      <i />
    </span>
  );
}

/** `coming`: the answer still arriving, whose note waits for its end. */
function Message({ entry, coming }: { entry: ChatEntry; coming: boolean }) {
  return (
    <div class={`msg ${entry.role}`}>
      <div class="bubble">
        {coming && entry.content === '' ? <Typing /> : <ChatMarkdown text={entry.content} />}
        {entry.error && !coming && <div class="err">{localizeError(entry.error)}</div>}
      </div>
    </div>
  );
}

function EmptyChat() {
  const clip = useData((d) => d.clips[0]?.text);
  return (
    <div class="ai-empty">
      <Empty icon="bot" size={28}>
        {localize('Tanya apa saja. Jawaban mengalir langsung di notch.')}
      </Empty>
      {clip !== undefined && (
        <div class="chips">
          {quickPrompts(clip).map((q) => (
            <button type="button" class="chip-b" key={q.label} onClick={() => sendChat(q.prompt)}>
              {q.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function ChatView() {
  const ai = useSettings((s) => s.ai);
  const chat = useData((d) => d.chat);
  const busy = useStore(chatStore, (s) => s.aiBusy);
  const provider = aiProvider(ai.provider);
  const { model } = chatTarget(ai);
  const hasKey = useHasKey(provider);
  const [input, setInput] = useState('');
  const list = useRef<HTMLDivElement>(null);
  useFollowEnd(list, chat);

  const send = () => {
    if (input.trim() === '' || busy !== null) return;
    sendChat(input);
    setInput('');
  };

  const actionLabel = busy !== null ? localize('Hentikan') : localize('Kirim');
  const last = chat.length - 1;
  return (
    <div class="ai">
      <div class="ai-top">
        <span class="chip">
          <Icon name="bot" size={12} />
          {shortProviderName(provider)} · {model || 'model?'}
        </span>
        {chat.length > 0 && (
          <button type="button" class="linklike" onClick={clearChat}>
            <Icon name="trash" size={12} />
            {localize('Hapus percakapan')}
          </button>
        )}
      </div>
      <div class="ai-msgs" ref={list}>
        {chat.length === 0 ? (
          <EmptyChat />
        ) : (
          chat.map((e, i) => (
            <Message
              key={`${e.at}-${i}`}
              entry={e}
              // Only the answer still coming waits; an earlier one stopped before its first word stays empty.
              coming={busy !== null && i === last && e.role === 'assistant'}
            />
          ))
        )}
        <div class="ai-end" />
      </div>
      {hasKey === false && (
        <div class="ai-banner">
          <span>
            API key {shortProviderName(provider)} {localize('belum diisi.')}
          </span>
          <button type="button" class="btn" onClick={() => uiStore.set({ view: 'settings', settingsTab: 'ai' })}>
            {localize('Buka Pengaturan AI')}
          </button>
        </div>
      )}
      <div class="ai-input">
        <textarea
          dir="auto"
          rows={1}
          value={input}
          placeholder={localize('Tulis pesan…  (Enter kirim, Shift+Enter baris baru)')}
          onInput={(e) => setInput(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key !== 'Enter' || e.shiftKey || e.isComposing) return;
            e.preventDefault();
            send();
          }}
        />
        <button
          type="button"
          class="ai-act"
          title={actionLabel}
          aria-label={actionLabel}
          disabled={busy === null && (input.trim() === '' || hasKey === false)}
          onClick={busy !== null ? stopChat : send}
        >
          <Icon name={busy !== null ? 'stop' : 'send'} size={busy !== null ? 14 : 15} />
        </button>
      </div>
    </div>
  );
}
