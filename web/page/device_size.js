// Follows an element's size in device pixels, so that a figure's lines are one
// real pixel on any screen: the ResizeObserver's device-pixel box where the
// browser gives it, else the CSS size times devicePixelRatio, rounded. Calls
// onSize(width, height) once the size is known and again on every change;
// returns a function that stops following.
export function followDeviceSize(element, onSize) {
    let width = -1, height = -1;
    const observer = new ResizeObserver((entries) => {
        const entry = entries[entries.length - 1];
        const box = entry.devicePixelContentBoxSize?.[0];
        const newWidth = box ? box.inlineSize : Math.round(entry.contentRect.width * devicePixelRatio);
        const newHeight = box ? box.blockSize : Math.round(entry.contentRect.height * devicePixelRatio);
        if (newWidth !== width || newHeight !== height) {
            width = newWidth;
            height = newHeight;
            onSize(width, height);
        }
    });
    try {
        observer.observe(element, { box: 'device-pixel-content-box' });
    } catch {
        observer.observe(element);
    }
    return () => observer.disconnect();
}
