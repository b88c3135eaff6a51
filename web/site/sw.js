// Keeps the site for visits without the network. Installed from index.html's version (the page
// registers sw.js?version=...), it stores every file of the site in a cache named after that
// version; a newer page registers the worker with its own version, which stores the new files and
// then drops every older version's cache. Requests go to the network first, as without a worker,
// so an online visit always gets what the server has; only when the network fails does the
// stored copy answer.
'use strict';
const version = new URL(self.location.href).searchParams.get('version') || 'unversioned';
const cacheName = 'fluid-sph-' + version;
const cachePrefix = 'fluid-sph-';
// The site's files, as the build copies them beside this worker.
const files = [
  './', 'index.html', 'page.js', 'page.css', 'touch.js', 'manifest.json', 'icon-192.png',
  'icon-512.png', 'fluid_scalar.js', 'fluid_scalar.wasm', 'shader.bin', 'water.bin', 'graph.bmp',
  'torvanine.dds',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith(cachePrefix) && name !== cacheName)
    .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).catch(() =>
    caches.open(cacheName)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((response) => response || Response.error())));
});
