// The page around the game: lays the canvas out (the whole screen on a phone held upright, a portrait
// frame elsewhere), hands the game its command line from the address (?args=--level%202), its safe
// area, and keeps the browser's own gestures (scroll, zoom, selection, long-press menu) off the game.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const portrait = 9 / 16;

  // A phone held upright gets every pixel; a landscape screen or a desktop window a portrait frame.
  function layout() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    let w = width;
    let h = height;
    if (width / height > 0.75) {
      h = height;
      w = Math.round(height * portrait);
      if (w > width) {
        w = width;
        h = Math.round(width / portrait);
      }
    }
    canvas.style.setProperty('width', w + 'px', 'important');
    canvas.style.setProperty('height', h + 'px', 'important');
    // The notch and rounded corners, in canvas pixels, where the frame meets the screen's edges.
    const safe = getComputedStyle(document.getElementById('safe'));
    const inset = (side) => parseFloat(safe.getPropertyValue('padding-' + side)) || 0;
    const ratio = window.devicePixelRatio || 1;
    const left = (width - w) / 2;
    const top = (height - h) / 2;
    const area = [
      Math.max(0, inset('top') - top), Math.max(0, inset('right') - left),
      Math.max(0, inset('bottom') - top), Math.max(0, inset('left') - left),
    ].map((px) => Math.round(px * ratio));
    if (Module.calledRun && Module._oob_web_set_safe_area) Module._oob_web_set_safe_area(...area);
  }

  function args() {
    const given = new URLSearchParams(location.search).get('args');
    return given ? given.split(' ').filter((word) => word.length > 0) : [];
  }

  for (const type of ['gesturestart', 'contextmenu', 'selectstart', 'dblclick'])
    document.addEventListener(type, (event) => event.preventDefault(), {passive: false});
  document.addEventListener('touchmove', (event) => event.preventDefault(), {passive: false});
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);

  window.Module = {
    canvas: canvas,
    arguments: args(),
    // The game's log goes to stderr; it is not an error unless the game says so.
    print: (text) => console.log(text),
    printErr: (text) => console.log(text),
    onRuntimeInitialized: () => {
      // When main starts, from the page's navigation: the game counts its launch from here.
      window.oobleckStartedAt = performance.now();
      status.classList.add('gone');
    },
    onAbort: (what) => {
      status.textContent = 'The game stopped: ' + what;
      status.classList.remove('gone');
    },
    // The last frame's run ended (a test's --frames, say): the page says so and keeps the picture.
    onExit: (code) => { document.title = 'oobleck (ended ' + code + ')'; window.oobleckExit = code; },
    postRun: [() => {
      layout();
      // SDL sizes the drawing buffer from the canvas's laid-out size on a resize.
      window.dispatchEvent(new Event('resize'));
    }],
  };
  layout();

  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === '127.0.0.1' ||
                                       location.hostname === 'localhost'))
    navigator.serviceWorker.register('sw.js').catch((error) => console.log('service worker: ' + error));
})();
