// The page around the game: options from the address, the unsupported page, the
// not-saved notice, the phone's back gesture, the native host's way in
// (hoopRush.send) and the service worker. Loaded before hooprush.js.
"use strict";

(function () {
  const status = document.getElementById("status");
  const notice = document.getElementById("notice");
  const started = performance.now();

  function unsupported(why) {
    document.getElementById("why").textContent = why;
    document.getElementById("unsupported").hidden = false;
    document.getElementById("canvas").hidden = true;
    status.hidden = true;
    console.warn("hooprush: cannot run here: " + why);
  }

  // Tell before downloading anything when WebGL2 is missing.
  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    unsupported("it offers no WebGL2 (OpenGL ES 3.0) context.");
    return; // the game is not even downloaded
  }

  // ?seed=N&scene=NAME&ads=SPEC&measure=1: the few options the game takes from the address.
  const args = [];
  const query = new URLSearchParams(location.search);
  for (const name of ["seed", "scene", "ads", "measure"]) {
    const v = query.get(name);
    if (v !== null) args.push("--" + name, v);
  }

  const events = [];
  window.hoopRush = {
    // What the game reported, parsed (the last 1000 lines).
    events: events,
    // The native host's message to the game: the object, the message and its payload
    // (all text). True when the game took it; it is handled at the next frame.
    send: function (object, message, payload) {
      if (payload === undefined) payload = "";
      if (typeof object !== "string" || typeof message !== "string" || typeof payload !== "string") {
        console.warn("hoopRush.send: the object, the message and the payload must be text");
        return false;
      }
      if (!window.Module || !Module.calledRun) return false;
      return Module.ccall("hr_web_send", "number", ["string", "string", "string"],
                          [object, message, payload]) === 1;
    },
    loadMs: null, // page start to the first drawn frame
  };

  window.Module = {
    arguments: args,
    canvas: document.getElementById("canvas"),
    setStatus: function (text) {
      if (!text) return;
      const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
      status.textContent = m ? "Loading… " + Math.round((100 * m[1]) / m[2]) + " %" : "Loading…";
    },
    hrJsonLine: function (line) {
      try {
        events.push(JSON.parse(line));
        if (events.length > 1000) events.shift();
      } catch (e) { /* not JSON: a plain line */ }
    },
    hrFirstFrame: function () {
      status.hidden = true;
      hoopRush.loadMs = performance.now() - started;
    },
    hrNotSaved: function (why) {
      notice.textContent = "Your progress is not being saved: " + why +
        ". You can keep playing; coins and balls last until the page closes.";
      notice.hidden = false;
      console.warn("hooprush: progress is not being saved: " + why);
      setTimeout(function () { notice.hidden = true; }, 8000);
    },
    hrUnsupported: unsupported,
  };

  // The phone's back gesture or button: a history entry catches it and the game gets
  // its back key; the entry is put back for the next one.
  history.replaceState({ hoopRush: "base" }, "");
  history.pushState({ hoopRush: "game" }, "");
  window.addEventListener("popstate", function () {
    history.pushState({ hoopRush: "game" }, "");
    if (Module.calledRun && Module._hr_web_back) Module._hr_web_back();
  });

  const game = document.createElement("script");
  game.src = "hooprush.js";
  game.async = true;
  document.body.appendChild(game);

  // Installed, the game may hold the screen upright.
  if (window.matchMedia("(display-mode: fullscreen)").matches && screen.orientation &&
      screen.orientation.lock) {
    screen.orientation.lock("portrait").catch(function () {});
  }

  // Offline play after the first visit (only where service workers exist: https, or
  // this machine's own address).
  if ("serviceWorker" in navigator) {
    window.addEventListener("load", function () {
      navigator.serviceWorker.register("sw.js").catch(function (e) {
        console.warn("hooprush: no offline copy: " + e);
      });
    });
  }
})();
