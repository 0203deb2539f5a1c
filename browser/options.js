// The options page: the "Save at once" option, and whether Fotomanta's host answers.
"use strict";

const kHostName = "org.fotomanta.gallery";

for (const element of document.querySelectorAll("[data-words]")) {
  element.textContent = chrome.i18n.getMessage(element.dataset.words);
}

const saveAtOnce = document.getElementById("saveAtOnce");
chrome.storage.local.get({ saveAtOnce: true }).then(({ saveAtOnce: on }) => {
  saveAtOnce.checked = on !== false;
});
saveAtOnce.addEventListener("change", () => chrome.storage.local.set({ saveAtOnce: saveAtOnce.checked }));

// Asks the host for its hello; shows its answer, or what to do when it is not found.
function CheckConnection() {
  const status = document.getElementById("connection");
  const setup = document.getElementById("setup");
  status.textContent = chrome.i18n.getMessage("checking");
  chrome.runtime.sendNativeMessage(kHostName, { type: "hello", version: 1 }).then(
    (answer) => {
      const ok = answer && answer.type === "hello";
      status.textContent = ok ? chrome.i18n.getMessage("hostAnswers", [String(answer.host)])
                              : String(answer && answer.message);
      setup.hidden = ok;
    },
    (error) => {
      const missing = /native messaging host not found|No such native application/i.test(error.message);
      status.textContent = missing ? chrome.i18n.getMessage("hostMissing")
                                   : chrome.i18n.getMessage("hostStopped", [error.message]);
      setup.hidden = false;
    });
}

document.getElementById("check").addEventListener("click", CheckConnection);
CheckConnection();
