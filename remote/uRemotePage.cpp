/*
 * Builds the phone's page as one byte array, and the policy value that lets the browser apply its
 * style and script. Style and Script are constants that RemotePage copies into the page and
 * RemotePagePolicy hashes, so both must use the very same bytes. The view's texts and the token go
 * in through HtmlEscaped; the percentage is a clamped number and the button labels are picked
 * here. Once loaded, Script redraws the same elements from the live channel's messages, so ids,
 * phase classes and labels must agree among the markup, Style and Script.
 */
#include "uRemotePage.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace {

// Large type and high contrast, for a phone in a bright classroom; the buttons fill the width
// held upright and sit beside the time held sideways.
constexpr QByteArrayView Style = R"css(
*{box-sizing:border-box}
html,body{margin:0;height:100%;background:#fff;color:#000;
font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
body{display:flex;flex-direction:column;padding:12px;gap:12px}
#face{flex:1;display:flex;flex-direction:column;justify-content:center;align-items:center;
border:4px solid #000;border-radius:12px;padding:8px;min-height:0}
#shown{font-size:min(18vw,30vh);font-weight:800;font-variant-numeric:tabular-nums;
letter-spacing:-0.03em;line-height:1}
#phase{font-size:min(7vw,7vh);font-weight:700;margin-top:4px}
#gauge{-webkit-appearance:none;appearance:none;width:100%;height:18px;border:3px solid #000;
border-radius:9px;margin-top:10px;overflow:hidden;background:#fff;color:#000}
#gauge::-webkit-progress-bar{background:#fff}
#gauge::-webkit-progress-value{background:#000}
#gauge::-moz-progress-bar{background:#000}
#msg{min-height:1.4em;font-size:18px;text-align:center}
form{display:grid;grid-template-columns:1fr 1fr;gap:12px;margin:0}
button{font:inherit;font-size:min(7vw,34px);font-weight:700;min-height:72px;border:4px solid #000;
border-radius:12px;background:#fff;color:#000;padding:8px;touch-action:manipulation}
button:active{background:#000;color:#fff}
#run{grid-column:1/3;background:#000;color:#fff;min-height:96px}
#beeps{grid-column:1/3}
body.warning #face{background:#ffb300}
body.overtime #face,body.ended #face{background:#d50000;color:#fff;border-color:#d50000}
body.overtime #gauge,body.ended #gauge{border-color:#fff}
body.offline #face{opacity:.35}
@media (orientation:landscape){body{flex-direction:row}
#face{flex:3}#side{flex:2;display:flex;flex-direction:column;justify-content:center;gap:12px}
#shown{font-size:min(12vw,34vh)}button{min-height:64px;font-size:min(4vw,30px)}#run{min-height:80px}}
)css";

// The live channel: the view as it changes, the buttons sent on it; the plain form when it is
// not there. It only sets text and classes, never markup.
constexpr QByteArrayView Script = R"js(
(function(){
var token=new URLSearchParams(location.search).get("t")||"";
var $=function(id){return document.getElementById(id)};
var socket=null,wait=500;
function show(v){
 if(v.message!==undefined){$("msg").textContent=v.message;return}
 $("shown").textContent=v.shown;$("phase").textContent=v.phaseText;
 $("gauge").value=Math.max(0,Math.min(100,v.percent));
 $("run").textContent=v.phase==="running"||v.phase==="warning"?"Pause":"Lancer";
 $("beeps").textContent=v.beeps?"Bips : oui":"Bips : non";
 document.body.className=v.phase;
}
function connect(){
 socket=new WebSocket((location.protocol==="https:"?"wss://":"ws://")+location.host+
  "/live?t="+encodeURIComponent(token));
 socket.onopen=function(){wait=500;$("msg").textContent=""};
 socket.onmessage=function(e){try{show(JSON.parse(e.data))}catch(x){}};
 socket.onclose=function(){socket=null;document.body.classList.add("offline");
  $("msg").textContent="Connexion perdue, nouvel essai…";
  setTimeout(connect,wait);wait=Math.min(wait*2,8000)};
}
document.querySelector("form").addEventListener("submit",function(e){
 var b=e.submitter;
 if(socket&&socket.readyState===1&&b){e.preventDefault();socket.send(b.value)}
});
connect();
})();
)js";

// Gives the quoted form a policy expects, with the hash in base64. The browser hashes exactly what
// stands between the opening and closing tags, including the line break that starts each raw
// string, so a single byte added there by RemotePage would get the whole style or script refused.
QByteArray Sha256Source(QByteArrayView source)
{
    return "'sha256-"_ba + QCryptographicHash::hash(source, QCryptographicHash::Sha256).toBase64() +
           "'"_ba;
}

} // namespace

// Goes over the input once, so the ampersands it writes are not escaped again: R&D, 3 bytes, comes
// out as 7. Working byte by byte suits UTF-8, whose multi-byte characters use no byte below 0x80
// and so match none of the cases. Text that is already escaped would be escaped twice.
QByteArray HtmlEscaped(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray RemotePage(const TRemoteView& view, QByteArrayView token)
{
    // The same test as in Script's show, so that the label agrees with the one the live channel
    // sets; any other phase offers "Lancer".
    const bool running = view.Phase == u"running"_s || view.Phase == u"warning"_s;
    // Clamped as in Script, to fit the gauge's max of 100: 130 gives 100, -5 gives 0.
    const QByteArray percent = QByteArray::number(qBound(0, view.Percent, 100));
    // The phase becomes the body's class, which picks the colours in Style. The form's relative
    // address leads from the page at "/" to "/cmd", and its button values are also what Script
    // sends on the socket, so both ways name the same commands. The script comes last because it
    // looks up the form as soon as it runs, and the elements must exist by then.
    return "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
           "<meta name=\"referrer\" content=\"no-referrer\">"
           "<title>Vardule – télécommande</title><style>"_ba +
           Style.toByteArray() + "</style></head><body class=\""_ba +
           HtmlEscaped(view.Phase.toUtf8()) +
           "\"><div id=\"face\" role=\"timer\" aria-live=\"off\"><div id=\"shown\">"_ba +
           HtmlEscaped(view.Shown.toUtf8()) + "</div><div id=\"phase\">"_ba +
           HtmlEscaped(view.PhaseText.toUtf8()) +
           "</div><progress id=\"gauge\" max=\"100\" value=\""_ba + percent +
           "\"></progress></div><div id=\"side\"><div id=\"msg\" role=\"status\"></div>"
           "<form method=\"post\" action=\"cmd?t="_ba +
           HtmlEscaped(token) + "\"><button id=\"run\" name=\"c\" value=\"run\">"_ba +
           (running ? "Pause"_ba : "Lancer"_ba) +
           "</button><button name=\"c\" value=\"minus\">−1 min</button>"
           "<button name=\"c\" value=\"plus\">+1 min</button>"
           "<button id=\"beeps\" name=\"c\" value=\"beeps\">"_ba +
           (view.Beeps ? "Bips : oui"_ba : "Bips : non"_ba) + "</button></form></div><script>"_ba +
           Script.toByteArray() + "</script></body></html>\n"_ba;
}

QByteArray RemotePagePolicy()
{
    // Both hashes come from the constants alone, so the policy is the same for every view and
    // token. A style attribute or an onclick added to the markup would match neither hash, and the
    // browser would ignore it.
    return "default-src 'none'; style-src "_ba + Sha256Source(Style) + "; script-src "_ba +
           Sha256Source(Script) +
           "; connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'"_ba;
}
