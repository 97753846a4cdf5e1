#include "core/ipc/page_scripts.hpp"

#include <nlohmann/json.hpp>

namespace quillane {
namespace {

// A JS string literal that is also safe inside an inline <script> element.
std::string js_string(std::string_view text) {
  auto literal = nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  for (std::size_t at = literal.find("</"); at != std::string::npos; at = literal.find("</", at + 3))
    literal.replace(at, 2, "<\\/");
  return literal;
}

constexpr std::string_view bridge_body = R"js(
  const octet = 'application/octet-stream';
  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  const bytesOf = (value) =>
    value instanceof ArrayBuffer ? new Uint8Array(value) : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  // Inside a JSON payload, byte arrays travel as lists of numbers and maps as objects.
  const jsonValue = (_key, value) => {
    if (isBytes(value)) return Array.from(bytesOf(value));
    if (value instanceof Map) return Object.fromEntries(value);
    return value;
  };
  // In the window the host also takes calls with JSON arguments as script
  // messages, a faster way in than fetch; it answers bytes there in base64.
  // Both carry the same request and answer (docs/ipc.md).
  const channel = globalThis.webkit?.messageHandlers?.quillane;
  const fromBase64 = (text) =>
    (Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0))).buffer;
  const post = async (path, headers, body) => {
    if (channel && typeof body === 'string') {
      const [status, type, payload] = await channel.postMessage([path, headers, body]);
      return { status, type, payload: status === 200 && type.startsWith(octet) ? fromBase64(payload) : payload };
    }
    const response = await fetch(base + path, { method: 'POST', headers, body });
    const type = response.headers.get('Content-Type') || '';
    const payload = response.ok && type.startsWith(octet) ? await response.arrayBuffer() : await response.text();
    return { status: response.status, type, payload };
  };
  const failureText = ({ status, payload }) => {
    try {
      const value = JSON.parse(payload);
      return typeof value === 'string' ? value : payload;
    } catch {
      return payload || 'host answered ' + status;
    }
  };
  const call = async (command, payload, headers) => {
    const raw = isBytes(payload) || Array.isArray(payload);
    // Bytes go as a typed array, never as a Blob: the webview's scheme handler cannot take a Blob body.
    const body = raw ? (Array.isArray(payload) ? Uint8Array.from(payload) : bytesOf(payload)) : JSON.stringify(payload, jsonValue);
    const answer = await post(encodeURIComponent(command),
      { ...headers, 'Content-Type': raw ? octet : 'application/json', 'Quillane-Invoke-Key': key }, body);
    if (answer.status < 200 || answer.status > 299) throw failureText(answer);
    return answer.type.startsWith(octet) ? answer.payload : JSON.parse(answer.payload);
  };
  // Every failure reaches the caller as a plain text, never as an Error.
  const invoke = (command, payload = {}, headers = {}) =>
    call(command, payload, headers).catch((error) => {
      throw typeof error === 'string' ? error : String((error && error.message) || error);
    });
  Object.defineProperty(globalThis, '__QUILLANE_IPC__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
  });
})();)js";

constexpr std::string_view dialog_script = R"js((() => {
  const send = async (command, message) =>
    globalThis.__QUILLANE_IPC__.invoke(command, { message: String(message) }, {});
  window.alert = (message) => {
    send('plugin:dialog|message', message).catch(() => {});
  };
  window.confirm = async (message) => send('plugin:dialog|confirm', message);
})();)js";

constexpr std::string_view link_script = R"js((() => {
  const external = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node && node.nodeName === 'A');
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!external.includes(url.protocol)) return;
    event.preventDefault();
    Promise.resolve()
      .then(() => globalThis.__QUILLANE_IPC__.invoke('plugin:opener|open_url', { url: url.href }, {}))
      .catch(() => {});
  });
})();)js";

}  // namespace

std::string bridge_script(std::string_view ipc_base_url, std::string_view invoke_key) {
  return "(() => {\n  const base = " + js_string(ipc_base_url) + ";\n  const key = " + js_string(invoke_key) + ";" +
         std::string(bridge_body);
}

std::string dialog_page_script() { return std::string(dialog_script); }

std::string link_click_script() { return std::string(link_script); }

std::string join_page_scripts(const std::vector<std::string>& scripts) {
  std::string joined;
  for (const auto& script : scripts) {
    if (script.empty()) continue;
    joined += "try {\n" + script + "\n} catch (error) {\n  console.error(error);\n}\n";
  }
  return joined;
}

}  // namespace quillane
