// The round portrait beside a rider's or driver's name.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useSettings } from '../state/stores';
import { knownMotoPhotos, loadThumb, loadWikiThumbUrl, motoPhotoMap, riderPhoto, storedThumb } from './photos';

/**
 * Asks for the rider-photo map together with a MotoGP list that will show
 * portraits, so it is not fetched only after the list arrived.
 */
export function useMotoPhotosAhead(wanted: boolean): void {
  const on = useSettings((s) => s.sportsPhotos);
  useEffect(() => {
    if (on && wanted) motoPhotoMap().catch(() => {});
  }, [on, wanted]);
}

function useVisible(ref: { current: Element | null }): boolean {
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    const el = ref.current;
    if (!el || visible) return;
    if (typeof IntersectionObserver === 'undefined') {
      setVisible(true);
      return;
    }
    const io = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) {
        setVisible(true);
        io.disconnect();
      }
    });
    io.observe(el);
    return () => io.disconnect();
  }, [visible]);
  return visible;
}

function PhotoCircle({ rid }: { rid: string }) {
  const ref = useRef<HTMLSpanElement>(null);
  const visible = useVisible(ref);
  const wiki = rid.startsWith('wiki:');
  const [source, setSource] = useState<string | null>(() => (wiki ? null : riderPhoto(knownMotoPhotos(), rid)));
  const [image, setImage] = useState<string | null>(() => (source ? storedThumb(source) : null));

  useEffect(() => {
    if (wiki || source) return;
    let live = true;
    motoPhotoMap().then(
      (map) => live && setSource(riderPhoto(map, rid)),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [rid]);

  useEffect(() => {
    if (!wiki || !visible) return;
    let live = true;
    loadWikiThumbUrl(rid).then(
      (url) => live && setSource(url),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [rid, visible]);

  useEffect(() => {
    if (!source || !visible) return;
    let live = true;
    void loadThumb(source, wiki ? 'wiki' : 'full').then((v) => live && v !== null && setImage(v));
    return () => {
      live = false;
    };
  }, [source, visible]);

  return <span class="rider-photo" ref={ref}>{image && <img src={image} alt="" />}</span>;
}

export function RiderPhoto({ rid }: { rid?: string | undefined }) {
  const on = useSettings((s) => s.sportsPhotos);
  if (!on || !rid) return null;
  return <PhotoCircle key={rid} rid={rid} />;
}
