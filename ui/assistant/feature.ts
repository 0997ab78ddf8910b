// The AI assistant: chat with a chosen provider.
import { platformDefaults } from '../host/platform';
import { localize } from '../i18n/language';
import { lazy } from '../kit/lazy';
import type { Feature } from '../state/registry';
import { appendChatDelta, finishChat } from './chat';
import { aiProviderDefaults } from './defaults';
import type { AiProviderConfig, AiProviderId } from './records';
import { repairAssistantData, repairAssistantSettings } from './repair';
import { createChatStores } from './store';

export const assistant: Feature = {
  id: 'ai',
  rail: { icon: 'bot', label: () => localize('Asisten AI') },
  view: lazy(() => import('./ChatView').then((m) => m.ChatView)),
  settingsTab: {
    id: 'ai',
    label: () => 'AI',
    place: 60,
    body: lazy(() => import('./AiSettingsTab').then((m) => m.AiSettingsTab)),
  },
  settings: () => ({
    ai: {
      provider: 'anthropic',
      cfg: structuredClone(aiProviderDefaults) as Record<AiProviderId, AiProviderConfig>,
      system: localize(platformDefaults().texts.assistantPrompt),
    },
  }),
  repairSettings: repairAssistantSettings,
  userData: () => ({ chat: [] }),
  repairData: repairAssistantData,
  createStores: createChatStores,
  handlers: { appendChatDelta, finishChat },
  dictionary: {
    'Asisten AI': 'AI Assistant',
    // The default prompt, one per platform.
    'Kamu adalah asisten singkat di notch Windows. Jawab ringkas, jelas, dan dalam bahasa yang dipakai pengguna.':
      'You are a brief assistant in a Windows notch. Answer concisely and clearly, in the language the user writes in.',
    'Kamu adalah asisten singkat di notch desktop Linux. Jawab ringkas, jelas, dan dalam bahasa yang dipakai pengguna.':
      'You are a brief assistant in a Linux desktop notch. Answer concisely and clearly, in the language the user writes in.',
    // The chat.
    'Tanya apa saja. Jawaban mengalir langsung di notch.': 'Ask anything. Answers stream right into the notch.',
    'Ringkas clipboard': 'Summarize clipboard',
    'Terjemahkan ke Inggris': 'Translate to English',
    'Perbaiki tata bahasa': 'Fix grammar',
    'Ringkas teks berikut dengan singkat:': 'Summarize the following text briefly:',
    'Terjemahkan ke bahasa Inggris:': 'Translate to English:',
    'Perbaiki tata bahasa dan ejaan teks berikut tanpa mengubah maknanya:':
      'Fix the grammar and spelling of the following text without changing its meaning:',
    'Hapus percakapan': 'Clear conversation',
    'belum diisi.': 'is not set.',
    'Buka Pengaturan AI': 'Open AI settings',
    'Tulis pesan…  (Enter kirim, Shift+Enter baris baru)':
      'Write a message…  (Enter to send, Shift+Enter for a new line)',
    Hentikan: 'Stop',
    Kirim: 'Send',
    'Salin kode': 'Copy code',
    // The AI tab.
    'Ollama (lokal)': 'Ollama (local)',
    'berjalan di komputermu, tanpa key': 'runs on your computer, no key needed',
    'Server lain (OpenAI-compatible)': 'Other server (OpenAI-compatible)',
    'LM Studio, OpenRouter, dll.': 'LM Studio, OpenRouter, etc.',
    Penyedia: 'Provider',
    'nama model': 'model name',
    '(opsional)': '(optional)',
    '· tersimpan': '· saved',
    '•••••••• (ganti dengan key baru)': '•••••••• (replace with a new key)',
    'tempel API key': 'paste API key',
    Simpan: 'Save',
    Hapus: 'Delete',
    'Tersimpan di keyring sistem.': 'Saved in the system keyring.',
    'Tersimpan di Windows Credential Manager.': 'Saved in Windows Credential Manager.',
    'Gagal menyimpan: {m}': "Couldn't save: {m}",
    'API key dihapus.': 'API key deleted.',
    'Gagal menghapus: {m}': "Couldn't delete: {m}",
    'Key disimpan di keyring sistem (Secret Service) dan hanya dibaca oleh sisi native aplikasi; tidak masuk ke berkas pengaturan. Pesan yang kamu kirim dikirim ke penyedia yang dipilih':
      "The key is stored in the system keyring (Secret Service) and only read by the app's native side; it never enters the settings file. Messages you send go to the selected provider",
    'Key disimpan di Windows Credential Manager dan hanya dibaca oleh sisi native aplikasi; tidak masuk ke berkas pengaturan. Pesan yang kamu kirim dikirim ke penyedia yang dipilih':
      "The key is stored in Windows Credential Manager and only read by the app's native side; it never enters the settings file. Messages you send go to the selected provider",
    'Kembalikan model & URL bawaan': 'Restore default model & URL',
    'Instruksi sistem': 'System prompt',
  },
};
