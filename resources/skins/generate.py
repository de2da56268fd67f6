#!/usr/bin/env python3
"""Writes the 33 built-in skins (skin01.qvskin ... skin33.qvskin) from the palette table below.

Each skin is derived from five colours: window, base (fields and lists), text, accent and whether
it is dark. Run it from anywhere; it writes next to itself. The skin files are committed.
"""
from pathlib import Path

# number, name, dark, window, base, text, accent
SKINS = [
    (1, "Classic Grey", False, "#e8e8e8", "#ffffff", "#000000", "#3a6ea5"),
    (2, "Ivory", False, "#f6f1e7", "#fffdf8", "#2b2620", "#a0522d"),
    (3, "Ocean", False, "#e6eff6", "#ffffff", "#10263a", "#1f6fb2"),
    (4, "Forest", False, "#e9f0e6", "#fbfdfa", "#1e2b1a", "#2e7d32"),
    (5, "Rose", False, "#f7eaee", "#fffafb", "#3a1d26", "#c2185b"),
    (6, "Graphite", True, "#2b2d31", "#1e1f22", "#e6e6e6", "#4c8bf5"),
    (7, "Midnight", True, "#1b2030", "#121622", "#d8dee9", "#5e81ac"),
    (8, "Sand", False, "#efe6d8", "#fbf7f0", "#3b3228", "#b7791f"),
    (9, "Slate", False, "#f4f5f7", "#ffffff", "#1f2328", "#2563eb"),
    (10, "Mint", False, "#e7f5ef", "#ffffff", "#163a2c", "#0f9d76"),
    (11, "Lavender", False, "#eeeaf7", "#fdfcff", "#2a2340", "#6d4fc2"),
    (12, "Steel", False, "#dfe3e8", "#f7f9fb", "#1a2230", "#4a6f8a"),
    (13, "Amber", True, "#2a2419", "#1f1a12", "#f0e6d2", "#e0a030"),
    (14, "Cherry", True, "#2b1d20", "#1f1416", "#f2dfe3", "#e0475b"),
    (15, "Teal", False, "#e3f2f2", "#ffffff", "#0e2f33", "#00897b"),
    (16, "Plum", True, "#2a1f2e", "#1e1622", "#eadff0", "#b06ad0"),
    (17, "Olive", False, "#eceee0", "#fbfcf5", "#2a2d18", "#7c8a2a"),
    (18, "Sky", False, "#e8f3fb", "#ffffff", "#14304a", "#0288d1"),
    (19, "Coal", True, "#202020", "#161616", "#dcdcdc", "#9e9e9e"),
    (20, "Copper", True, "#2d231e", "#211915", "#f1e3d8", "#d2773a"),
    (21, "Arctic", False, "#f0f6f9", "#ffffff", "#1b2a33", "#2bb0d6"),
    (22, "Pine", True, "#1c2a24", "#131e19", "#d9ece3", "#3fb37f"),
    (23, "Royal", True, "#1d2040", "#14162e", "#e0e3ff", "#7b8cff"),
    (24, "Peach", False, "#fbece4", "#fffaf7", "#3a2418", "#e8704a"),
    (25, "Polar Night", True, "#2e3440", "#242933", "#eceff4", "#88c0d0"),
    (26, "Paper", False, "#fafafa", "#ffffff", "#202020", "#555555"),
    (27, "Ruby", False, "#f6e8e8", "#ffffff", "#3a1414", "#b71c1c"),
    (28, "Denim", True, "#1f2a3a", "#172130", "#dbe6f5", "#4f8fe0"),
    (29, "Lime", False, "#eff6e4", "#ffffff", "#223014", "#689f38"),
    (30, "Dusk", True, "#2b2536", "#201b29", "#e9e2f5", "#f29e4c"),
    (31, "High Contrast", True, "#000000", "#000000", "#ffffff", "#ffd400"),
    (32, "Cocoa", True, "#2e241f", "#231b17", "#eee3da", "#c08a5a"),
    (33, "Glacier", False, "#eaf1f4", "#f9fcfd", "#1c2b33", "#4aa3b5"),
]


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def hex_of(values):
    return "#" + "".join(f"{max(0, min(255, round(v))):02x}" for v in values)


def mix(a, b, amount):
    """a moved toward b by amount (0..1)."""
    return hex_of(x + (y - x) * amount for x, y in zip(rgb(a), rgb(b)))


def luminance(colour):
    r, g, b = rgb(colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def palette(dark, window, base, text, accent):
    white, black = "#ffffff", "#000000"
    button = mix(window, white, 0.12) if dark else mix(window, base, 0.6)
    on_accent = black if luminance(accent) > 150 else white
    faded = mix(text, window, 0.55)
    return [
        ("Window", window),
        ("WindowText", text),
        ("Base", base),
        ("AlternateBase", mix(base, window, 0.5)),
        ("ToolTipBase", base),
        ("ToolTipText", text),
        ("PlaceholderText", mix(text, base, 0.5)),
        ("Text", text),
        ("Button", button),
        ("ButtonText", text),
        ("BrightText", white if dark else "#d00000"),
        ("Light", mix(button, white, 0.25 if dark else 0.6)),
        ("Midlight", mix(button, white, 0.12 if dark else 0.3)),
        ("Mid", mix(window, text, 0.3)),
        ("Dark", mix(window, text, 0.5) if dark else mix(window, black, 0.35)),
        ("Shadow", black if dark else mix(window, black, 0.6)),
        ("Highlight", accent),
        ("HighlightedText", on_accent),
        ("Link", mix(accent, white, 0.25) if dark else accent),
        ("LinkVisited", mix(accent, text, 0.4)),
        ("Disabled.Base", window),
        ("Disabled.WindowText", faded),
        ("Disabled.Text", faded),
        ("Disabled.ButtonText", faded),
        ("Disabled.Highlight", mix(window, text, 0.3)),
    ]


STYLE_SHEET = """\
QMenuBar {{ background: {window}; color: {text}; border-bottom: 1px solid {line}; }}
QMenuBar::item {{ padding: 4px 10px; background: transparent; }}
QMenuBar::item:selected {{ background: {hover}; border-radius: 4px; }}
QMenu {{ background: {base}; color: {text}; border: 1px solid {line}; padding: 4px; }}
QMenu::item {{ padding: 5px 24px 5px 20px; border-radius: 4px; }}
QMenu::item:selected {{ background: {accent}; color: {on_accent}; }}
QMenu::item:disabled {{ color: {faded}; }}
QMenu::separator {{ height: 1px; background: {line}; margin: 4px 8px; }}
QToolBar {{ background: {window}; border: none; border-bottom: 1px solid {line}; spacing: 2px; padding: 2px; }}
QToolBar::separator {{ background: {line}; width: 1px; margin: 4px 4px; }}
QToolButton {{ background: transparent; color: {text}; border: 1px solid transparent; border-radius: 4px; padding: 3px; }}
QToolButton:hover {{ background: {hover}; border-color: {line}; }}
QToolButton:pressed, QToolButton:checked {{ background: {pressed}; }}
QToolButton:disabled {{ color: {faded}; }}
QToolButton[popupMode="1"] {{ padding-right: 15px; }}
QToolButton::menu-button {{ border: none; border-left: 1px solid {line}; width: 13px; background: transparent; }}
QToolButton::menu-button:hover {{ background: {hover}; }}
QPushButton {{ background: {button}; color: {text}; border: 1px solid {line}; border-radius: 4px; padding: 3px 8px; }}
QPushButton:hover {{ border-color: {accent}; }}
QPushButton:pressed {{ background: {pressed}; }}
QPushButton:default {{ background: {accent}; color: {on_accent}; border-color: {accent}; }}
QPushButton:disabled {{ color: {faded}; background: {window}; }}
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox {{ background: {base}; color: {text}; border: 1px solid {line}; border-radius: 4px; padding: 3px 6px; selection-background-color: {accent}; selection-color: {on_accent}; }}
QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus {{ border-color: {accent}; }}
QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled {{ background: {window}; color: {faded}; }}
QComboBox QAbstractItemView {{ background: {base}; color: {text}; border: 1px solid {line}; selection-background-color: {accent}; selection-color: {on_accent}; }}
QGroupBox {{ border: 1px solid {line}; border-radius: 6px; margin-top: 12px; padding-top: 6px; }}
QGroupBox::title {{ subcontrol-origin: margin; left: 10px; padding: 0 4px; color: {text}; }}
QTabWidget::pane {{ border: 1px solid {line}; border-radius: 4px; top: -1px; }}
QTabBar::tab {{ background: {window}; color: {text}; border: 1px solid {line}; padding: 5px 12px; border-top-left-radius: 4px; border-top-right-radius: 4px; }}
QTabBar::tab:selected {{ background: {base}; border-bottom-color: {base}; }}
QSlider::groove:horizontal {{ height: 4px; background: {line}; border-radius: 2px; }}
QSlider::sub-page:horizontal {{ background: {accent}; border-radius: 2px; }}
QSlider::handle:horizontal {{ background: {base}; border: 1px solid {accent}; width: 14px; margin: -6px 0; border-radius: 7px; }}
QScrollBar:vertical {{ background: {window}; width: 12px; margin: 0; }}
QScrollBar:horizontal {{ background: {window}; height: 12px; margin: 0; }}
QScrollBar::handle {{ background: {handle}; border-radius: 4px; margin: 2px; }}
QScrollBar::handle:vertical {{ min-height: 24px; }}
QScrollBar::handle:horizontal {{ min-width: 24px; }}
QScrollBar::handle:hover {{ background: {handle_hover}; }}
QScrollBar::add-line, QScrollBar::sub-line {{ width: 0; height: 0; }}
QScrollBar::add-page, QScrollBar::sub-page {{ background: transparent; }}
QStatusBar {{ background: {window}; color: {text}; border-top: 1px solid {line}; }}
QToolTip {{ background: {base}; color: {text}; border: 1px solid {line}; padding: 3px; }}
"""


def skin_text(name, dark, window, base, text, accent):
    colours = palette(dark, window, base, text, accent)
    on_accent = dict(colours)["HighlightedText"]
    sheet = STYLE_SHEET.format(
        window=window, base=base, text=text, accent=accent, on_accent=on_accent,
        button=dict(colours)["Button"],
        line=mix(window, text, 0.2),
        hover=mix(window, accent, 0.12),
        pressed=mix(window, accent, 0.25),
        faded=mix(text, window, 0.55),
        handle=mix(window, text, 0.3),
        handle_hover=mix(window, text, 0.45),
    )
    lines = ["VORNAKEL-SKIN 1", f"name {name}", "style Fusion"]
    lines += [f"color {role} {value}" for role, value in colours]
    lines += ["stylesheet", sheet.rstrip("\n"), "END VORNAKEL-SKIN", ""]
    return "\n".join(lines)


def main():
    folder = Path(__file__).resolve().parent
    assert [s[0] for s in SKINS] == list(range(1, 34))
    for number, name, dark, window, base, text, accent in SKINS:
        (folder / f"skin{number:02d}.qvskin").write_text(skin_text(name, dark, window, base, text, accent))


if __name__ == "__main__":
    main()
