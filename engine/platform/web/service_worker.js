// The page's service worker: the build's files in a cache named for their content, served from
// there first, so the game starts and plays offline. A new build brings a new worker (its list
// below changes with every file's hash), which caches the new files, takes over at once and drops
// the old cache. make_service_worker.py writes the name and the list into the copy a build serves.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'motocity-' + BUILD;

self.addEventListener('install', (event) => {
  // The server's validators make most of these a "not modified" from the browser's own cache.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('motocity-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's query carries flags for the game, not another page.
  const page = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(page ? 'motocity.html' : request, { ignoreSearch: page }).then((hit) => hit || fetch(request))));
});
