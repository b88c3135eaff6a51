// Starts the fluid program on this page. It checks that the page came from a web server, fetches
// the three assets into the program's file system before the program starts (the effect beside
// the program in /program, the textures in the working directory /), shows every start-up
// message in the panel and on the console, shows a notice in the canvas's place while the browser
// keeps the graphics context, keeps a status line with the particle count and the frame rate, and
// registers the service worker that keeps the site for visits without the network.
'use strict';
(function () {
  const panel = document.getElementById('messages');
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  const missing = [];  // assets the server did not deliver, for the panel's detail line

  // One message box: caption and text in the panel, the same on the console.
  function showMessage(caption, text) {
    const box = document.createElement('div');
    const title = document.createElement('h2');
    title.textContent = caption;
    const body = document.createElement('pre');
    body.textContent = text;
    box.append(title, body);
    panel.append(box);
    if (missing.length && !panel.querySelector('.detail')) {
      const detail = document.createElement('p');
      detail.className = 'detail';
      detail.textContent = 'Not delivered by the server: ' + missing.join(', ');
      panel.append(detail);
    }
    panel.hidden = false;
    canvas.hidden = true;
    status.textContent = '';
    console.error('[' + caption + '] ' + text);
  }
  window.fluidShowMessage = showMessage;

  // The program's window appears only after a successful start, as the desktop window does.
  window.fluidShowCanvas = function () {
    canvas.hidden = false;
    status.textContent = '';
    startStatusLine();
    if (window.fluidControlsStart) window.fluidControlsStart();
  };
  window.fluidHideCanvas = function () {
    canvas.hidden = true;
    if (window.fluidControlsStop) window.fluidControlsStop();
  };

  // While the browser keeps the graphics context the program stands still, and this notice
  // takes the canvas's place.
  const graphicsNotice = document.getElementById('graphics-notice');
  window.fluidShowGraphicsNotice = function () {
    canvas.hidden = true;
    graphicsNotice.hidden = false;
  };
  window.fluidHideGraphicsNotice = function () {
    graphicsNotice.hidden = true;
    canvas.hidden = false;
  };

  // A screenshot the program saved (F12) in its file system, handed to the user as a download.
  window.fluidOfferDownload = function (path, name) {
    const bytes = Module.FS.readFile(path);
    const url = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  };

  if (location.protocol === 'file:') {
    showMessage('エラー', 'このページはWebサーバーから開いてください。\n' +
      'Opened from a file, the browser will not let the page load its program and data. ' +
      'Serve it instead: run scripts/web and open http://127.0.0.1:8000/');
    return;
  }

  // For a second visit without the network: the service worker (sw.js) keeps this version's
  // files, named by the version the page shows, and drops those of older versions. Without the
  // network there is nothing to register anew: the worker kept from before serves the visit.
  if ('serviceWorker' in navigator && navigator.onLine !== false) {
    const version = document.getElementById('version').textContent;
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js?version=' + encodeURIComponent(version))
        .catch((error) => console.warn('no offline copy: ' + error.message));
    });
  }

  const assets = [
    ['shader.bin', '/program/shader.bin'],
    ['water.bin', '/program/water.bin'],
    ['graph.bmp', '/graph.bmp'],
    ['torvanine.dds', '/torvanine.dds'],
  ];

  // Runs before the program's main: main waits until every fetch has ended. A file the server
  // does not deliver is simply absent, and the program reports it as it would a missing file.
  function fetchAssets() {
    Module.addRunDependency('fluid-assets');
    Module.FS.mkdir('/program');
    const loads = assets.map(([url, path]) =>
      fetch(url, {cache: 'no-cache'})
        .then((response) => {
          if (!response.ok) throw new Error('HTTP ' + response.status);
          return response.arrayBuffer();
        })
        .then((bytes) => Module.FS.writeFile(path, new Uint8Array(bytes)))
        .catch((error) => {
          missing.push(url + ' (' + error.message + ')');
          console.warn('asset ' + url + ' could not be fetched: ' + error.message);
        }));
    Promise.all(loads).then(() => Module.removeRunDependency('fluid-assets'));
  }

  let statusTimer = 0;
  function startStatusLine() {
    let lastFrames = Module._fluidFrameCount();
    let lastTime = performance.now();
    statusTimer = setInterval(() => {
      const frames = Module._fluidFrameCount();
      const time = performance.now();
      const rate = ((frames - lastFrames) >>> 0) * 1000 / (time - lastTime);
      lastFrames = frames;
      lastTime = time;
      status.textContent = Module._fluidParticleCount() + ' particles · ' +
        rate.toFixed(1) + ' frames/s';
      status.dataset.particles = String(Module._fluidParticleCount());
      status.dataset.framesPerSecond = rate.toFixed(2);
    }, 1000);
  }

  function stopped(what) {
    clearInterval(statusTimer);
    if (window.fluidControlsStop) window.fluidControlsStop();
    showMessage('エラー', 'The program stopped: ' + what);
  }

  window.Module = {
    canvas: canvas,
    preRun: [fetchAssets],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => stopped(String(what)),
  };
  window.addEventListener('error', (event) => stopped(event.message));
  window.addEventListener('unhandledrejection', (event) => stopped(String(event.reason)));

  const program = document.createElement('script');
  program.src = 'fluid_scalar.js';
  program.onerror = () => showMessage('エラー', 'fluid_scalar.js could not be loaded.');
  document.body.append(program);
})();
