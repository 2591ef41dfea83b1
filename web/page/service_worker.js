// The site's service worker: keeps the site's own files for use offline.
// The build writes the list and the version (web/site.cmake); every file but
// the two pages is named by its content, so a new build is a new version
// whose files are fetched whole into a cache of their own, and the old cache
// goes when the new one takes over. The pages come from the network when it
// answers, so an upgrade shows at the next load, and from the cache when not.
const version = '@VERSION@';
const files = @FILES@;
const cacheName = `lumetra-${version}`;

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(cacheName)
        .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((name) => name.startsWith('lumetra-') && name !== cacheName)
            .map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== location.origin)
        return;
    if (request.mode === 'navigate') {
        const fresh = new Request(request.url, { cache: 'no-cache', credentials: 'same-origin' });
        event.respondWith(fetch(fresh).catch(() => caches.open(cacheName)
            .then((cache) => cache.match(request, { ignoreSearch: true }))
            .then((response) => response ?? Response.error())));
        return;
    }
    event.respondWith(caches.open(cacheName)
        .then((cache) => cache.match(request, { ignoreSearch: true }))
        .then((response) => response ?? fetch(request)));
});
