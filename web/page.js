// The page around the game: loads the data files (packs.json names them), shows the loading bar,
// waits for a tap (browsers let a page make sound only after one), then starts the game on the
// canvas. Later data files (another language's recordings, the CJK font) are fetched when the game
// asks for them or, for the font, once the game runs.
//
// The page's state is on <html data-lumirrow>: loading, ready (the start button shows), running,
// ended or failed; <html data-lumirrow-offline="kept"> once the page is kept for use offline. The
// game's event lines (scene changes, sounds, store writes: one JSON object a line) go to the
// console.
(function() {
  'use strict';
  var html = document.documentElement;
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var startButton = document.getElementById('start');
  var problem = document.getElementById('problem');
  var canvas = document.getElementById('canvas');
  var typing = document.getElementById('typing');

  var manifest = null;
  var requested = {};   // data file name -> true once its loader is on the page
  var firstFiles = [];  // the data files the first screen waits for
  var saved = 0;        // store writes kept in the browser's storage (tests read it)

  // Page times (ms since the page started loading) of the states and of each scene's first entry.
  var times = window.lumirrowTimes = {};

  function setState(state) {
    html.dataset.lumirrow = state;
    if (!(state in times)) times[state] = performance.now();
  }

  function fail(text) {
    setState('failed');
    problem.hidden = false;
    problem.textContent = text;
  }

  // Options from the page's address: ?lang=de&seed=7&log=debug&record=1&stats=1 (anything else is
  // ignored).
  function optionsFromAddress() {
    var q = new URLSearchParams(location.search);
    var args = [];
    var lang = q.get('lang');
    if (lang && /^[A-Za-z]{2}([_.-][A-Za-z0-9]{1,8})?$/.test(lang)) args.push('--lang', lang);
    var seed = q.get('seed');
    if (seed && /^[0-9]{1,19}$/.test(seed)) args.push('--seed', seed);
    var log = q.get('log');
    if (log && /^(debug|info|warn|error|off)$/.test(log)) args.push('--log-level', log);
    // Every input with its game time, in the page's memory (the browser test replays it).
    if (q.get('record') === '1') args.push('--record', '/tmp/lumirrow-recording.txt');
    // The game's own per-frame timings (the browser benchmark reads them).
    if (q.get('stats') === '1') args.push('--frame-stats', '/tmp/lumirrow-frame-stats.jsonl');
    return args;
  }

  // The language the game will start in, as far as the page can tell before it runs: the
  // address's, else the browser's. (A language chosen in the game earlier is stored in the game's
  // own settings; the game asks for its recordings as it starts.)
  function likelyLanguage() {
    var lang = new URLSearchParams(location.search).get('lang') || navigator.language || 'en';
    var code = lang.slice(0, 2).toLowerCase();
    return manifest.codes[code];
  }

  function addLoader(name) {
    if (requested[name] || !manifest.packages[name]) return;
    requested[name] = true;
    var script = document.createElement('script');
    script.src = manifest.packages[name].js;
    script.async = false;  // loaders run in the order they are added, the game's script last
    script.onerror = function() { console.warn('lumirrow: the data file ' + name + ' could not be fetched'); };
    document.body.appendChild(script);
  }

  // A language's data files (recordings, the CJK font for the languages written in it).
  function fetchLanguage(number) {
    if (!manifest) return;
    (manifest.languages[String(number)] || []).forEach(addLoader);
  }

  function progress() {
    var total = 0, loaded = 0;
    var downloads = Module.dataFileDownloads || {};
    firstFiles.forEach(function(name) {
      var p = manifest.packages[name];
      total += p.data;
      var d = downloads[p.js.replace(/\.js$/, '.data')];
      if (d) loaded += Math.min(d.loaded, p.data);
    });
    var percent = total ? Math.floor(100 * loaded / total) : 100;
    fill.style.width = percent + '%';
    statusLine.textContent = 'Loading… ' + percent + '%';
  }

  function ready() {
    fill.style.width = '100%';
    statusLine.textContent = 'Ready';
    setState('ready');
    startButton.focus();
    keepForOffline();
  }

  // The worker that keeps the page for use without a network (sw.js), once the first screen's
  // downloads are done (it does not compete with them). Browsers allow it on https and on the
  // machine itself (127.0.0.1); elsewhere the page simply needs the network each time.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then(function() {
      return navigator.serviceWorker.ready;
    }).then(function() {
      html.dataset.lumirrowOffline = 'kept';
    }).catch(function(e) {
      console.warn('lumirrow: the page is not kept for use offline (' + e + ')');
    });
  }

  // The typing field: while a box of the game edits, it has the focus (so the device's on-screen
  // keyboard opens) and holds the box's text. Each change to it goes to the game as backspaces
  // from where the two texts part and the new text after that (this covers keyboards that
  // compose a word and rewrite it, corrections, pastes); the game's own Enter and Escape keys
  // pass through. The game reports the box's text back (web/main.cpp), and the field follows it
  // where the box refused something (too long, a control character).
  var typed = null;      // the box's text as the field last gave it to the game; null: no box edits
  var composing = false;
  var blurring = false;  // the page itself takes the focus away
  function toGame() {
    if (typed === null || typing.value === typed) return;
    var now = Array.from(typing.value), before = Array.from(typed);
    var same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) same++;
    typed = typing.value;
    Module.ccall('lumirrow_web_type', null, ['string', 'number'], [now.slice(same).join(''), before.length - same]);
  }
  function showText(text) {
    typing.value = typed = text;
    typing.setSelectionRange(text.length, text.length);
  }
  function editing(on, text, mode, enterKey) {
    if (!on) {
      if (typed === null) return;
      typed = null;
      if (document.activeElement === typing) {
        blurring = true;
        typing.blur();
        blurring = false;
        canvas.focus();
      }
      return;
    }
    // (Another box may have taken over within one frame: its keyboard kind.)
    typing.setAttribute('inputmode', mode);
    typing.setAttribute('enterkeyhint', enterKey);
    if (typed === null) {
      showText(text);
      typing.focus();
    } else if (text !== typed && !composing) {
      showText(text);
    }
  }
  typing.addEventListener('input', toGame);
  typing.addEventListener('compositionstart', function() { composing = true; });
  typing.addEventListener('compositionend', function() { composing = false; toGame(); });
  typing.addEventListener('keydown', function(e) {
    // Enter is the game's (it ends a one-line box or starts a line); the field never takes it.
    if (e.key === 'Enter') { e.preventDefault(); return; }
    // Keys that edit the field reach the game through its text only, never twice.
    if (e.key.length === 1 || e.key === 'Backspace' || e.key === 'Delete' || e.key === 'Unidentified' ||
        e.key === 'Process' || e.isComposing) e.stopPropagation();
  });
  typing.addEventListener('keypress', function(e) { e.stopPropagation(); });
  // The keyboard put away (the field lost the focus to nothing else of the page's): the box stops
  // editing. Leaving the tab or the window keeps it (the focus comes back with it).
  typing.addEventListener('blur', function() {
    if (blurring || typed === null) return;
    setTimeout(function() {
      if (typed === null || document.activeElement === typing || !document.hasFocus()) return;
      Module.ccall('lumirrow_web_stop_editing', null, [], []);
    }, 0);
  });
  // While a box edits, a press on the game keeps the focus in the field (a tap on the box must
  // not put the keyboard away); a browser that opens a keyboard only inside a tap gets it here.
  canvas.addEventListener('mousedown', function(e) { if (typed !== null) e.preventDefault(); });
  canvas.addEventListener('touchend', function() {
    if (typed !== null && document.activeElement !== typing) typing.focus();
  });

  var started = false;
  function start(event) {
    if (started || html.dataset.lumirrow !== 'ready') return;
    started = true;
    if (event) event.preventDefault();
    setState('running');
    canvas.focus();
    var size = Math.max(1, canvas.clientWidth) + 'x' + Math.max(1, canvas.clientHeight);
    var args = ['--data-dir', '/data', '--resources', '/pack', '--window', size, '--events-out', '-']
      .concat(optionsFromAddress());
    // Called inside the tap, so the game's sound device may start at once.
    Module.callMain(args);
    // The CJK font (for the language list's Chinese, Japanese and Korean names) comes once the
    // game runs, so the first screen never waits for it.
    setTimeout(function() { addLoader('cjk'); }, 2000);
  }
  startButton.addEventListener('click', start);

  window.Module = {
    noInitialRun: true,
    canvas: canvas,
    print: function(text) {
      console.log(text);
      var scene = /^\{"t":[^,]*,"kind":"scene","name":"([A-Za-z0-9_]+)"/.exec(text);
      if (scene && !(('scene:' + scene[1]) in times)) times['scene:' + scene[1]] = performance.now();
    },
    printErr: function(text) { console.warn(text); },
    setStatus: function() { if (manifest) progress(); },
    onRuntimeInitialized: ready,
    onAbort: function(what) { fail('The game stopped: ' + what); },
    lumirrowPage: {
      language: fetchLanguage,
      persisted: function(ok) { if (ok) html.dataset.lumirrowSaved = String(++saved); },
      editing: editing,
    },
    lumirrowEnded: function(code) { setState(code === 0 ? 'ended' : 'failed'); },
  };

  fetch('packs.json').then(function(r) {
    if (!r.ok) throw new Error('packs.json: ' + r.status);
    return r.json();
  }).then(function(m) {
    manifest = m;
    firstFiles = ['base'];
    var number = likelyLanguage();
    if (number !== undefined) {
      (m.languages[String(number)] || []).forEach(function(name) { firstFiles.push(name); });
    }
    firstFiles.forEach(addLoader);
    progress();
    var game = document.createElement('script');
    game.src = 'lumirrow.js';
    game.async = false;
    game.onerror = function() { fail('The game could not be loaded.'); };
    document.body.appendChild(game);
  }).catch(function(e) {
    fail('The game could not be loaded (' + e.message + ').');
  });
})();
