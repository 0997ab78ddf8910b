// The web services the page calls itself, answered from the fakes' fixtures inside Chromium:
// the machines have no outside network and the tests never reach a real service.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const fixtures = fileURLToPath(new URL('../fakes/fixtures/', import.meta.url));

export const serviceHosts = [
  'api.open-meteo.com',
  'geocoding-api.open-meteo.com',
  'translate.googleapis.com',
  'api.mymemory.translated.net',
];

/** Whether an address goes to one of the routed services. */
export function isServiceRequest(url) {
  return url.startsWith('https://') && serviceHosts.includes(new URL(url).host);
}

const json = (file) => readFileSync(fixtures + file, 'utf8');

/** Answers of the real services' shapes, by host; a test may replace any with its own. */
export function defaultAnswers() {
  return {
    'api.open-meteo.com': { body: json('open-meteo/forecast_jakarta.json') },
    'geocoding-api.open-meteo.com': { body: json('open-meteo/search_bandung.json') },
    'translate.googleapis.com': { body: json('translate/google_good_morning.json') },
    'api.mymemory.translated.net': { body: json('translate/mymemory_good_morning.json') },
  };
}

/**
 * Routes every request for the service hosts of `context` (a page or a browser context) to
 * `answers[host]` ({status, body}), sending the CORS header the real services send. Answers the
 * log of requested addresses.
 */
export async function routeServices(context, answers = defaultAnswers()) {
  const log = [];
  for (const host of serviceHosts) {
    await context.route(`https://${host}/**`, (route) => {
      log.push(route.request().url());
      const answer = answers[host] ?? { status: 404, body: '' };
      return route.fulfill({
        status: answer.status ?? 200,
        contentType: 'application/json; charset=utf-8',
        headers: { 'Access-Control-Allow-Origin': '*' },
        body: answer.body,
      });
    });
  }
  return log;
}
