// The page on touch screens: fingers on the canvas move the camera, and on-screen controls stand
// for the keys. Nothing here changes the page for a keyboard and a mouse: the controls and the
// touch layout show only where the main pointer is coarse, or once a finger has touched the page.
//
// Everything goes in through the program's own paths. A finger dragged on the canvas is the
// mouse's drag (Module._fluidTouchDrag, CSS pixels turned into canvas pixels as the mouse's are),
// two fingers pinching are the wheel (Module._fluidTouchPinch). A control presses its key while
// it is held down and releases it when let go (Module._fluidControlKey), in the same key state
// the keyboard writes, so a tap shorter than a frame is kept for the next frame as a key's is. The
// colour chooser holds C or X while its choice stands. Each control shows the program's state as
// Module._fluidControlState reports it, whether a control or a key changed it.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const controls = document.getElementById('controls');
  const status = document.getElementById('status');
  let running = false;  // the program has started and not stopped

  const call = (name, ...args) => {
    if (!running || !window.Module || typeof Module[name] !== 'function') return undefined;
    return Module[name](...args);
  };

  // --- Layout ---------------------------------------------------------------------------------

  function useTouchLayout() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    controls.hidden = false;
    if (running) requestAnimationFrame(showState);
  }
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) useTouchLayout();
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') useTouchLayout();
  }, {capture: true, passive: true});

  // --- Fingers on the canvas ------------------------------------------------------------------

  // The fingers down on the canvas, by pointer id, at their last position (CSS pixels). The first
  // two count: one drags, two pinch; more are ignored until fewer are left.
  const fingers = new Map();
  const spread = () => {
    const [a, b] = Array.from(fingers.values());
    return Math.hypot(a.x - b.x, a.y - b.y);
  };

  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch') return;  // the mouse and the pen go the mouse's way
    event.preventDefault();  // no mouse events made up from the touch
    if (event.isPrimary) fingers.clear();  // the first finger of a new touch: none is left down
    if (fingers.size >= 2) return;
    fingers.set(event.pointerId, {x: event.clientX, y: event.clientY});
    try {
      canvas.setPointerCapture(event.pointerId);  // a drag goes on outside the canvas
    } catch (error) {
      // the pointer is gone already: its up or cancel follows
    }
  });

  canvas.addEventListener('pointermove', (event) => {
    const finger = fingers.get(event.pointerId);
    if (!finger) return;
    event.preventDefault();
    const before = fingers.size === 2 ? spread() : 0;
    const dx = event.clientX - finger.x, dy = event.clientY - finger.y;
    finger.x = event.clientX;
    finger.y = event.clientY;
    if (fingers.size === 1) {
      if (dx !== 0 || dy !== 0) call('_fluidTouchDrag', dx, dy);
    } else {
      const change = spread() - before;
      if (change !== 0) call('_fluidTouchPinch', change);
    }
  });

  const fingerGone = (event) => {
    fingers.delete(event.pointerId);
  };
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
    canvas.addEventListener(type, fingerGone);
  // A long press on the canvas brings no menu.
  canvas.addEventListener('contextmenu', (event) => {
    if (fingers.size) event.preventDefault();
  });

  // --- Controls -------------------------------------------------------------------------------

  const keyButtons = Array.from(controls.querySelectorAll('button[data-key]'));
  const colourButtons = Array.from(controls.querySelectorAll('button[data-colour]'));
  const colourKeys = {1: 67, 2: 88};  // velocity: C held, density: X held
  let heldColour = 0;

  // A control never keeps the focus from a finger or the mouse, so that keys typed afterwards
  // (Space above all) still go to the program and not to the button.
  controls.addEventListener('mousedown', (event) => event.preventDefault());

  for (const button of keyButtons) {
    const key = Number(button.dataset.key);
    let down = null;  // the pointer holding the key, if any
    let lastPointerUse = -Infinity;
    const release = (event) => {
      if (down === null || (event && event.pointerId !== down)) return;
      down = null;
      call('_fluidControlKey', key, 0);
      lastPointerUse = performance.now();
      if (document.activeElement === button) button.blur();
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || down !== null) return;
      event.preventDefault();
      down = event.pointerId;
      try {
        button.setPointerCapture(event.pointerId);
      } catch (error) {
        // released already
      }
      call('_fluidControlKey', key, 1);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
      button.addEventListener(type, release);
    // A click without a pointer before it (Enter on a focused button, a screen reader): one tap.
    button.addEventListener('click', (event) => {
      if (down !== null || performance.now() - lastPointerUse < 1000) return;
      event.preventDefault();
      call('_fluidControlKey', key, 1);
      call('_fluidControlKey', key, 0);
    });
  }

  for (const button of colourButtons) {
    button.addEventListener('click', () => {
      const colour = Number(button.dataset.colour);
      if (colour === heldColour) return;
      if (colourKeys[heldColour]) call('_fluidControlKey', colourKeys[heldColour], 0);
      if (colourKeys[colour]) call('_fluidControlKey', colourKeys[colour], 1);
      heldColour = colour;
      if (document.activeElement === button) button.blur();
    });
  }

  // --- Full screen ----------------------------------------------------------------------------

  const fullScreenElement = () => document.fullscreenElement || document.webkitFullscreenElement;
  document.getElementById('full-screen').addEventListener('click', () => {
    const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    if (request && (document.fullscreenEnabled || document.webkitFullscreenEnabled)) {
      Promise.resolve(request.call(stage)).catch(() => stage.classList.add('alone'));
    } else {
      stage.classList.add('alone');
    }
  });
  const leaveFullScreen = () => {
    stage.classList.remove('alone');
    if (fullScreenElement()) {
      const exit = document.exitFullscreen || document.webkitExitFullscreen;
      Promise.resolve(exit.call(document)).catch(() => {});
    }
  };
  // Left when the finger or the mouse button that went down on it comes up there: a browser may
  // make no click of a tap that closely follows a drag on the canvas (headless Chromium 156 made
  // none). A click without a pointer before it (Enter, a screen reader) leaves too.
  const leaveButton = document.getElementById('leave-full-screen');
  let leavePointer = null;
  let leftByPointer = -Infinity;
  leaveButton.addEventListener('pointerdown', (event) => {
    leavePointer = event.pointerId;
  });
  leaveButton.addEventListener('pointerup', (event) => {
    if (event.pointerId !== leavePointer) return;
    leavePointer = null;
    leftByPointer = performance.now();
    leaveFullScreen();
  });
  leaveButton.addEventListener('pointercancel', () => {
    leavePointer = null;
  });
  leaveButton.addEventListener('click', () => {
    if (performance.now() - leftByPointer < 1000) return;
    leaveFullScreen();
  });

  // --- What the controls show -----------------------------------------------------------------

  const shakeNames = ['still', 'gentle', 'strong'];
  const showText = (button, text) => {
    const b = button.querySelector('b');
    if (b && b.textContent !== text) b.textContent = text;
  };
  const setPressed = (button, pressed) => {
    const value = pressed ? 'true' : 'false';
    if (button.getAttribute('aria-pressed') !== value) button.setAttribute('aria-pressed', value);
  };

  // Greyed where the key does nothing now (N while running, W without the water view), yet still
  // pressing it as the key would: a button that stopped taking events could keep its key held.
  const setUnavailable = (button, unavailable) => {
    const value = unavailable ? 'true' : 'false';
    if (button.getAttribute('aria-disabled') !== value) button.setAttribute('aria-disabled', value);
  };

  // Once per animation frame while the controls are shown and the program runs.
  function showState() {
    if (!running || controls.hidden) return;
    const state = call('_fluidControlState');
    const particles = call('_fluidParticleCount');
    if (state === undefined) return;
    const paused = (state & 256) !== 0;
    for (const button of keyButtons) {
      switch (button.dataset.show) {
        case 'shake': showText(button, shakeNames[state & 3]); break;
        case 'sphere': showText(button, state & 4 ? 'in' : 'out'); setPressed(button, state & 4); break;
        case 'translucent': showText(button, state & 8 ? 'translucent' : 'opaque'); break;
        case 'water':
          showText(button, state & 64 ? 'on' : 'off');
          setPressed(button, state & 64);
          setUnavailable(button, (state & 128) === 0);
          break;
        case 'paused': setPressed(button, paused); break;
        case 'step': setUnavailable(button, !paused); break;
        case 'overlay': setPressed(button, state & 512); break;
      }
      if (button.dataset.count)
        button.classList.toggle('current', Number(button.dataset.count) === particles);
    }
    const colour = (state >> 4) & 3;
    for (const button of colourButtons) setPressed(button, Number(button.dataset.colour) === colour);
    controls.dataset.state = String(state);
    requestAnimationFrame(showState);
  }

  // Called by page.js when the program has started, and when it has stopped.
  window.fluidControlsStart = function () {
    running = true;
    requestAnimationFrame(showState);
  };
  window.fluidControlsStop = function () {
    running = false;
    fingers.clear();
  };
})();
