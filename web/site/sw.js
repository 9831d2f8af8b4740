// The service worker: keeps this build of the game in a cache of its own, so the game
// starts and plays with no network after the first visit. A new build has a new cache
// name (make_site.py fills in the version and the file list), and the old one is dropped.
"use strict";

const CACHE = "hooprush-@VERSION@";
const FILES = @FILES@;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("hooprush-") && n !== CACHE)
                                        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The build's own files from the cache (a page address with a query is the page); the
// rest from the network as usual.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: request.mode === "navigate" }).then((hit) => hit || fetch(request))));
});
