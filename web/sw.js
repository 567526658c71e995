// Makes the page work offline: every file the page fetches is taken from the
// network when it can be (so a new build shows at once, revalidated by ETag)
// and kept; without a network the kept copy is served.
'use strict';
const kCache = 'pixelmoor-site';

// The worker of "Picture to import" is fetched on the first conversion only;
// kept at once, a conversion works offline too. Not waited for: the page's own
// fetches go first.
const kLater = ['picture-worker.js', 'picture-worker.wasm'];

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', e => {
  e.waitUntil(self.clients.claim());
  caches.open(kCache).then(cache => cache.addAll(kLater)).catch(() => {});
});

self.addEventListener('fetch', e => {
  const request = e.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  e.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(request);
      if (response.ok) e.waitUntil(cache.put(request, response.clone()).catch(() => {}));
      return response;
    } catch (error) {
      const kept = await cache.match(request, {ignoreSearch: true});
      if (kept) return kept;
      throw error;
    }
  })());
});
