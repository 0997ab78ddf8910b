// The loading and error block every sports list shows while it has no data.
import { localize, localizeError } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Empty } from '../kit/primitives';

export function SportsStatus({ loading, err, retry }: { loading: boolean; err?: string | undefined; retry: () => void }) {
  if (loading) {
    return (
      <div class="sp-status loading">
        <Empty icon="refresh">{localize('Memuat data…')}</Empty>
      </div>
    );
  }
  if (err === undefined) return null;
  return (
    <div class="sp-status sp-error">
      <Empty icon="trophy">{localize('Gagal memuat data olahraga. Periksa koneksi internet.')}</Empty>
      <p class="sp-err-text">{localizeError(err)}</p>
      <button type="button" class="btn sp-retry" onClick={retry}>
        <Icon name="refresh" size={13} />
        {localize('Coba lagi')}
      </button>
    </div>
  );
}
