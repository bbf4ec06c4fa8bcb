#pragma once

#include <string_view>

namespace wrenhold::ondrel {

// The status page's whole style sheet, 22 lines without a final line feed. The colours are custom
// properties, replaced for a dark colour scheme; the older 60 day bars and the "90 days ago" text
// give way to "30 days ago" on screens up to 600 pixels wide.
inline constexpr std::string_view StatusPageStyle =
    ":root{--bg:#f3f3f3;--card:#fff;--line:#e1e1e1;--text:#1f1f1f;--muted:#616161;--ok:#16a34a;--ok-bg:#dcfce7;"
    "--warn:#d97706;--warn-bg:#fef3c7;--bad:#dc2626;--bad-bg:#fee2e2;--info:#2563eb;--info-bg:#dbeafe;"
    "--none:#d4d4d4}\n"
    "@media (prefers-color-scheme:dark){:root{--bg:#1b1b1b;--card:#262626;--line:#383838;--text:#f0f0f0;"
    "--muted:#a8a8a8;--ok:#4ade80;--ok-bg:#14321f;--warn:#fbbf24;--warn-bg:#3a2c0b;--bad:#f87171;--bad-bg:#3b1515;"
    "--info:#93c5fd;--info-bg:#172a4a;--none:#454545}}\n"
    "*{box-sizing:border-box}"
    "body{margin:0;background:var(--bg);color:var(--text);font:14px/1.45 \"Segoe UI\",system-ui,-apple-system,"
    "sans-serif}\n"
    "main{max-width:880px;margin:0 auto;padding:28px 16px 40px}"
    "header{display:flex;flex-wrap:wrap;gap:12px;align-items:center;justify-content:space-between}\n"
    "h1{font-size:24px;margin:0}h2{font-size:16px;margin:0}.muted{color:var(--muted);font-size:12px}"
    "p{margin:4px 0 16px}\n"
    ".card{background:var(--card);border:1px solid var(--line);border-radius:8px;padding:16px 18px;"
    "margin:0 0 16px}\n"
    ".head{display:flex;justify-content:space-between;align-items:baseline;gap:12px;margin-bottom:12px}\n"
    ".pill,.state{display:inline-flex;align-items:center;gap:6px;font-weight:600}"
    ".pill{padding:5px 12px;border-radius:999px;font-size:13px}\n"
    ".pill i,.state i{width:9px;height:9px;border-radius:50%;background:currentColor;display:inline-block}\n"
    ".pill.working{color:var(--ok);background:var(--ok-bg)}.pill.degraded{color:var(--warn);background:var(--warn-bg)}"
    ".pill.down{color:var(--bad);background:var(--bad-bg)}.pill.maintenance{color:var(--info);background:var(--info-bg)}"
    ".pill.unknown{color:var(--muted);background:var(--line)}\n"
    ".state{font-size:12px}.state.working{color:var(--ok)}.state.degraded{color:var(--warn)}"
    ".state.down{color:var(--bad)}.state.maintenance{color:var(--info)}.state.unknown{color:var(--muted)}\n"
    ".tag{font-size:11px;font-weight:600;padding:1px 8px;border-radius:999px;white-space:nowrap}"
    ".tag.working{color:var(--ok);background:var(--ok-bg)}.tag.degraded{color:var(--warn);background:var(--warn-bg)}"
    ".tag.down{color:var(--bad);background:var(--bad-bg)}.tag.info{color:var(--info);background:var(--info-bg)}"
    ".tag.plain{color:var(--muted);background:var(--line)}\n"
    ".line{display:flex;flex-wrap:wrap;align-items:center;gap:10px}.right{margin-left:auto}\n"
    ".monitor{padding:10px 0;border-top:1px solid var(--line)}"
    ".head+.monitor,.head+.incident,.head+.row{border-top:0;padding-top:0}\n"
    ".bars{display:flex;gap:2px;height:28px;margin-top:8px}.bars span{flex:1;border-radius:2px;background:var(--none)}\n"
    ".bars .working{background:var(--ok)}.bars .degraded{background:var(--warn)}.bars .down{background:var(--bad)}\n"
    ".ends{display:flex;justify-content:space-between;margin-top:4px}.narrow{display:none}\n"
    ".incident{padding:10px 0;border-top:1px solid var(--line)}.incident p{margin:4px 0}\n"
    "dl{display:grid;grid-template-columns:130px 1fr;gap:4px 12px;margin:6px 0 0;font-size:13px}"
    "dt{color:var(--muted)}dd{margin:0}\n"
    ".row{display:grid;grid-template-columns:minmax(120px,200px) 1fr auto;gap:12px;align-items:center;padding:6px 0;"
    "border-top:1px solid var(--line)}.label{color:var(--muted)}.row .tag{justify-self:start}\n"
    "footer{text-align:center;margin-top:24px}\n"
    "@media (max-width:600px){.bars .old,.wide{display:none}.narrow{display:inline}dl{grid-template-columns:1fr}"
    ".row{grid-template-columns:1fr}}";

}  // namespace wrenhold::ondrel
