// Keeps one build of the game on the phone so it starts without a connection. Only the game's own
// files are answered here; the game services and the content server are left to the network, so that
// offline they fail and the game takes its own offline paths.
'use strict';

// Both filled in by the build: a hash of the build, and the build's files relative to this script.
const VERSION = '@VERSION@';
self.__PIMOLY_FILES = @FILES@;

const CACHE_PREFIX = 'pimoly-';
const CACHE = CACHE_PREFIX + VERSION;
// How long the page itself waits for the network before the kept copy: long enough for a slow
// connection to bring a new build, short enough that a dead one still starts the game.
const PAGE_TIMEOUT_MS = 3000;
const PAGE = 'index.html';

const scope = () => new URL(self.registration.scope);
const keyOf = (name) => new URL(name, scope()).href;

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      // Revalidated, not blindly reused: an old copy in the HTTP cache must not join a new build.
      await cache.addAll(self.__PIMOLY_FILES.map((name) => new Request(keyOf(name), { cache: 'no-cache' })));
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

// The file of the build a request asks for, or null when it is not one.
function buildFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  const base = scope();
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return null;
  const name = decodeURIComponent(url.pathname.slice(base.pathname.length)) || PAGE;
  return self.__PIMOLY_FILES.includes(name) ? name : null;
}

async function fromCache(name) {
  const cache = await caches.open(CACHE);
  return cache.match(keyOf(name), { ignoreSearch: true });
}

// The page from the network when it answers in time (a new build is seen at once), else the kept copy.
async function page(event, request) {
  const network = fetch(request).then(async (response) => {
    if (response.ok) {
      const cache = await caches.open(CACHE);
      await cache.put(keyOf(PAGE), response.clone());
    }
    return response;
  });
  event.waitUntil(network.catch(() => {}));
  const timeout = new Promise((resolve) => setTimeout(resolve, PAGE_TIMEOUT_MS, null));
  try {
    const response = await Promise.race([network, timeout]);
    if (response && (response.ok || response.type === 'opaqueredirect')) return response;
  } catch {
    // offline: the kept copy below
  }
  const kept = await fromCache(PAGE);
  if (kept) return kept;
  return network;
}

async function keptFirst(request, name) {
  const kept = await fromCache(name);
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const name = buildFile(request);
  if (name === null) return; // not the game's own file: straight to the network
  event.respondWith(name === PAGE ? page(event, request) : keptFirst(request, name));
});
