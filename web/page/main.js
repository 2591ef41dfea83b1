import { webAssemblyAvailable, loadLumetra } from './module.js';
import { PageClock } from './clock.js';
import { SaverPage } from './saver_page.js';
import { GalleryPage } from './gallery_page.js';

// The site's entry: starts the page that the body names in data-page, or says
// why it cannot.
async function startPage() {
    const page = document.body.dataset.page;
    const notice = document.getElementById('notice');
    if (!webAssemblyAvailable()) {
        document.body.classList.add('unavailable');
        notice.textContent = 'Lumetra draws with WebAssembly, which this browser does not have or has turned off, '
            + 'so there is nothing to show here.';
        return;
    }
    let lumetra;
    try {
        lumetra = await loadLumetra();
    } catch (error) {
        document.body.classList.add('unavailable');
        notice.textContent = `Lumetra's WebAssembly module did not load (${error}).`;
        return;
    }
    notice.textContent = '';
    const clock = new PageClock();
    (page === 'gallery' ? new GalleryPage(lumetra, clock) : new SaverPage(lumetra, clock)).start();
}

// The site's files for use offline, and the app to install (service_worker.js);
// each visit asks whether a new build has come.
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('service-worker.js')
        .then((registration) => registration.update())
        .catch(() => {}); // offline, or storage turned off: the page runs as it is
}

startPage();
