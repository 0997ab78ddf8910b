// English for the weather card's texts; the condition labels are the page's own (kit/weatherInfo.ts).
export const weatherTexts: Readonly<Record<string, string>> = {
  'Memuat cuaca…': 'Loading weather…',
  hujan: 'rain',
};
