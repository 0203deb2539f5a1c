// Fotomanta's toolbar button: hands the open item page to the Fotomanta window through the native
// messaging host, and shows the window's answers on the button (badge and tooltip).
"use strict";

const kHostName = "org.fotomanta.gallery";
const kVersion = 1;
const kMenuSendItemTabs = "send-item-tabs";
// The browser takes at most 64 MiB in one message to the host.
const kMaxMessageBytes = 64 * 1024 * 1024;
const kHostMissing = "Specified native messaging host not found.";
// The shop's sites; asked for only when the user first sends every item tab of a window.
const kShopOrigins = chrome.runtime.getManifest().optional_host_permissions;
// Item pages among the shop's sites, as tab match patterns.
const kItemPages = [
  "*://item.taobao.com/item.htm*",
  "*://detail.tmall.com/item.htm*",
  "*://detail.tmall.hk/*item.htm*",
  "*://detail.1688.com/offer/*",
  "*://*.aliexpress.com/item/*",
];
const kColours = {
  running: "#1a73e8",
  ok: "#188038",
  failed: "#d93025",
  waiting: "#5f6368",
};

// Text of the locale's message `name`, with `substitutions` for its placeholders.
function Words(name, ...substitutions) {
  return chrome.i18n.getMessage(name, substitutions.map(String)) || name;
}

// The badge while an item saves: "3/9" where it fits, else the share done ("29%"), since Chromium
// shows no more than about four characters on the button.
function ProgressBadge(done, count) {
  if (`${count}/${count}`.length <= 4) {
    return `${done}/${count}`;
  }
  return `${Math.floor((100 * done) / Math.max(count, 1))}%`;
}

// Shows `badge` and the tooltip `title` on the button of tab `tabId`.
async function Show(tabId, badge, title, colour) {
  try {
    await chrome.action.setBadgeBackgroundColor({ tabId, color: colour });
    await chrome.action.setBadgeText({ tabId, text: badge });
    await chrome.action.setTitle({ tabId, title });
  } catch (error) {
    // The tab was closed while its page ran: there is no button left to show it on.
  }
}

// Runs in the page: its rendered document with the doctype, its address and its title.
function ReadRenderedPage() {
  const doctype = document.doctype ? new XMLSerializer().serializeToString(document.doctype) + "\n" : "";
  return { html: doctype + document.documentElement.outerHTML, url: location.href, title: document.title };
}

// The rendered page of tab `tabId`, read through the scripting API.
async function ReadTab(tabId) {
  const [result] = await chrome.scripting.executeScript({ target: { tabId }, func: ReadRenderedPage });
  if (!result || !result.result) {
    throw new Error(Words("tabGaveNothing"));
  }
  return result.result;
}

// The "Save at once" option; on unless the user turned it off.
async function SaveAtOnce() {
  const { saveAtOnce } = await chrome.storage.local.get({ saveAtOnce: true });
  return saveAtOnce !== false;
}

// The tooltip for a port that closed with `reason` (the browser's lastError message, if any).
function PortClosedWords(reason) {
  if (!reason) {
    return Words("hostEnded");
  }
  // Chromium's words, then Firefox's.
  if (reason.includes(kHostMissing) || /No such native application/i.test(reason)) {
    return Words("hostMissing");
  }
  return Words("hostStopped", reason);
}

// One port to the host, carrying the pages of one click; each page is told on its own tab's button.
class HostPort {
  constructor() {
    this.pages = new Map(); // id -> { tabId, finished }
    this.sending = true;
    this.port = chrome.runtime.connectNative(kHostName);
    this.port.onMessage.addListener((message) => this.Receive(message));
    // Chromium tells why in lastError, Firefox in the port's error.
    this.port.onDisconnect.addListener((port) => this.Closed(port.error?.message ?? chrome.runtime.lastError?.message));
  }

  // Sends the page read from tab `tabId`; tells the tab in words what went wrong when it cannot.
  async Send(tabId, saveAtOnce) {
    let page;
    try {
      page = await ReadTab(tabId);
    } catch (error) {
      await Show(tabId, "✕", Words("tabUnreadable", error.message), kColours.failed);
      return;
    }
    if (!/^https?:/.test(page.url)) {
      await Show(tabId, "✕", Words("notWebPage"), kColours.failed);
      return;
    }
    const id = crypto.randomUUID();
    const message = { type: "page", version: kVersion, id, url: page.url, title: page.title, html: page.html, saveAtOnce };
    const text = JSON.stringify(message);
    // UTF-8 takes at most three bytes for each UTF-16 unit, so most pages need no count.
    const bytes = text.length * 3 <= kMaxMessageBytes ? 0 : new TextEncoder().encode(text).length;
    if (bytes > kMaxMessageBytes) {
      await Show(tabId, "✕", Words("pageTooLarge", (bytes / (1024 * 1024)).toFixed(1)), kColours.failed);
      return;
    }
    this.pages.set(id, { tabId, finished: false });
    if (this.closedWith !== undefined) {
      this.Closed(this.closedWith);
      return;
    }
    try {
      this.port.postMessage(message);
    } catch (error) {
      this.Closed(error.message);
    }
  }

  // Shows one answer of the host on the button of the page it names.
  Receive(message) {
    if (!message || message.version !== kVersion) {
      return;
    }
    if (message.type === "error" && (message.id === null || message.id === undefined)) {
      for (const id of this.pages.keys()) {
        this.Finish(id, "✕", String(message.message), kColours.failed);
      }
      return;
    }
    const page = this.pages.get(message.id);
    if (!page || page.finished) {
      return;
    }
    switch (message.type) {
      case "accepted":
        Show(page.tabId, "…", Words("stateAccepted"), kColours.running);
        break;
      case "progress":
        Show(page.tabId, ProgressBadge(message.done, message.count), Words("stateProgress", message.done, message.count),
             kColours.running);
        break;
      case "waiting":
        this.Finish(message.id, String(message.count), Words("stateWaiting", message.count), kColours.waiting);
        break;
      case "done":
        if (message.failed > 0) {
          this.Finish(message.id, "!", Words("stateDoneWithFailures", message.saved, message.folder, message.failed),
                      kColours.failed);
        } else {
          this.Finish(message.id, "OK", Words("stateDone", message.saved, message.folder), kColours.ok);
        }
        break;
      case "cancelled":
        this.Finish(message.id, "✕", Words("stateCancelled"), kColours.waiting);
        break;
      case "error":
        this.Finish(message.id, "✕", String(message.message), kColours.failed);
        break;
      default:
        break;
    }
  }

  // Marks page `id` finished with its last state; the port closes once every page is finished.
  Finish(id, badge, title, colour) {
    const page = this.pages.get(id);
    page.finished = true;
    Show(page.tabId, badge, title, colour);
    this.CloseWhenFinished();
  }

  // Every page is sent: the port closes once each has its answer.
  SentAll() {
    this.sending = false;
    this.CloseWhenFinished();
  }

  // Closes the port when nothing more is to be sent or heard; the window goes on without it.
  CloseWhenFinished() {
    if (!this.sending && this.closedWith === undefined && [...this.pages.values()].every((p) => p.finished)) {
      this.closedWith = null;
      this.port.disconnect();
    }
  }

  // The port closed: every page not yet finished is told why.
  Closed(reason) {
    if (this.closedWith === undefined) {
      this.closedWith = reason ?? null;
    }
    for (const [id, page] of this.pages) {
      if (!page.finished) {
        this.Finish(id, "✕", PortClosedWords(reason), kColours.failed);
      }
    }
  }
}

// Sends the pages of tabs `tabIds` over one port to the host.
async function SendTabs(tabIds) {
  const saveAtOnce = await SaveAtOnce();
  for (const tabId of tabIds) {
    await Show(tabId, "…", Words("stateReading"), kColours.running);
  }
  const port = new HostPort();
  for (const tabId of tabIds) {
    await port.Send(tabId, saveAtOnce);
  }
  port.SentAll();
}

// Sends every tab of window `windowId` that shows an item page of the shop; `fromTab` hears of none.
async function SendItemTabs(windowId, fromTab) {
  const tabs = await chrome.tabs.query({ windowId, url: kItemPages });
  if (tabs.length === 0) {
    await Show(fromTab, "✕", Words("noItemTabs"), kColours.failed);
    return;
  }
  await SendTabs(tabs.map((tab) => tab.id));
}

chrome.action.onClicked.addListener((tab) => {
  SendTabs([tab.id]);
});

chrome.runtime.onInstalled.addListener(() => {
  chrome.contextMenus.create({ id: kMenuSendItemTabs, title: Words("menuSendItemTabs"), contexts: ["action"] });
});

chrome.contextMenus.onClicked.addListener((info, tab) => {
  if (info.menuItemId !== kMenuSendItemTabs || !tab) {
    return;
  }
  // The request must come straight from the click, before any wait, to count as the user's.
  chrome.permissions.request({ origins: kShopOrigins }).then(
    (granted) => granted ? SendItemTabs(tab.windowId, tab.id)
                         : Show(tab.id, "✕", Words("permissionRefused"), kColours.failed),
    (error) => Show(tab.id, "✕", Words("permissionRefused") + " " + error.message, kColours.failed));
});
