// The page's copy for use without a network (a school's computer taken home, a connection gone):
// the page, the game and the data files' loaders are kept in the browser's cache storage, and
// served from there when the server cannot be reached. Online, every request still goes to the
// server first (and refreshes the copy), so a new build is never mixed with an old one. The data
// files themselves are not copied here: their loaders keep them in IndexedDB already.
'use strict';
var CACHE = 'lumirrow';
var CORE = ['./', 'index.html', 'page.js', 'lumirrow.js', 'lumirrow.wasm', 'packs.json'];

// What the page needs to start offline, taken when the worker is installed (the page fetched most
// of it before the worker existed): the core files and every data file's loader.
self.addEventListener('install', function(event) {
  event.waitUntil(fetch('packs.json', {cache: 'no-cache'}).then(function(r) {
    if (!r.ok) throw new Error('packs.json: ' + r.status);
    return r.json();
  }).then(function(manifest) {
    var loaders = Object.keys(manifest.packages).map(function(name) { return manifest.packages[name].js; });
    return caches.open(CACHE).then(function(cache) { return cache.addAll(CORE.concat(loaders)); });
  }).then(function() { return self.skipWaiting(); }));
});

// The page that installed the worker is served by it from now on (not only after a reload).
self.addEventListener('activate', function(event) { event.waitUntil(self.clients.claim()); });

function kept(url) {
  return url.origin === self.location.origin && !/\.data$/.test(url.pathname);
}

self.addEventListener('fetch', function(event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || !kept(url)) return;
  event.respondWith(fetch(request).then(function(response) {
    if (response.ok && response.type === 'basic') {
      // One copy of each file, whatever options its address carries.
      var copy = response.clone();
      var key = url.origin + url.pathname;
      event.waitUntil(caches.open(CACHE).then(function(cache) { return cache.put(key, copy); }));
    }
    return response;
  }).catch(function() {
    // The page's address carries options (?lang=de): the copy of the page is the same for all.
    return caches.match(request, {ignoreSearch: true}).then(function(hit) { return hit || Response.error(); });
  }));
});
