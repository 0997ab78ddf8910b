// English for the weather's texts.
export const weatherTexts: Readonly<Record<string, string>> = {
  Cerah: 'Clear',
  'Cerah berawan': 'Partly cloudy',
  Berawan: 'Cloudy',
  Berkabut: 'Foggy',
  Gerimis: 'Drizzle',
  Hujan: 'Rain',
  Salju: 'Snow',
  'Hujan lebat': 'Heavy rain',
  'Badai petir': 'Thunderstorm',
  'Memuat cuaca…': 'Loading weather…',
  hujan: 'rain',
};
