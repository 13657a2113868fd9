/*
 * Gives each thread its own Pango font map with two contexts, one for measuring and one for
 * drawing. Both come from the same set-up, so text drawn later takes the widths it was measured
 * with. The objects are made on a thread's first request and freed when it ends, so callers borrow
 * the pointers and must not pass them to another thread.
 */
#include "platform/ui/PangoSupport.h"

#include "platform/ui/TextLayout.h"

namespace platform::ui {

namespace {

struct ThreadFonts {
    PangoFontMap* fontMap = nullptr;
    PangoContext* measuring = nullptr;
    PangoContext* drawing = nullptr;

    ThreadFonts() {
        fontMap = pango_cairo_font_map_new();
        measuring = makeContext();
        drawing = makeContext();
    }
    ~ThreadFonts() {
        g_object_unref(drawing);
        g_object_unref(measuring);
        g_object_unref(fontMap);
    }
    ThreadFonts(const ThreadFonts&) = delete;
    ThreadFonts& operator=(const ThreadFonts&) = delete;

    PangoContext* makeContext() const {
        PangoContext* context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinting would fit glyphs and their advances to whole pixels, and line widths would then
        // change with the output scale.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        // Pango rounds positions to whole units unless told otherwise, which would undo the
        // unhinted metrics.
        pango_context_set_round_glyph_positions(context, FALSE);
        return context;
    }
};

ThreadFonts& threadFonts() {
    thread_local ThreadFonts fonts;
    return fonts;
}

}  // namespace

FontDescriptionPtr makeFontDescription(Font::Weight weight, double size) {
    FontDescriptionPtr description(pango_font_description_from_string(kSystemFontFamilies),
                                   &pango_font_description_free);
    pango_font_description_set_weight(description.get(),
                                      static_cast<PangoWeight>(fontWeightValue(weight)));
    // Pango counts in 1/1024 units, so 17 points become 17408. An absolute size also bypasses the
    // context's resolution, which would otherwise scale it.
    pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
    return description;
}

PangoContext* measuringContext() { return threadFonts().measuring; }

PangoContext* drawingContext(cairo_t* cr) {
    PangoContext* context = threadFonts().drawing;
    // Takes over the transformation and target of cr as they are now, so call this again once
    // either has changed. The context is shared by the thread's calls, and the latest cr wins.
    pango_cairo_update_context(cr, context);
    return context;
}

}  // namespace platform::ui

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration for the life of the process and frees it at no point
// we could call; the leak checker is told so rather than every binary failing at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
