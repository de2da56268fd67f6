/*
 * Finds how the root window's pixels are laid out in images sent to and from the X server. It
 * first finds the root visual among the screen's allowed depths and rejects it if it is not true
 * colour. Otherwise it takes bits per pixel and scanline padding from the server's pixmap format
 * for the root depth, the colour masks from the visual, and the byte order from the connection
 * setup. A non-empty problem tells the caller the layout is unusable, but depth and any fields
 * already filled are still returned.
 */
#include "platform/xcb/RootPixelLayout.h"

namespace vornakel {

namespace {

const xcb_visualtype_t* rootVisual(const xcb_screen_t& screen)
{
    // Walks every allowed depth and each visual in it; the result is null when no visual carries
    // the root visual id.
    for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen.root_visual)
                return v.data;
    return nullptr;
}

} // namespace

RootPixelLayout rootPixelLayout(xcb_connection_t* connection, const xcb_screen_t& screen)
{
    RootPixelLayout result;
    result.depth = screen.root_depth;
    const std::string colours = "the display's " + std::to_string(result.depth) + "-bit colours";
    const xcb_visualtype_t* visual = rootVisual(screen);
    // Returns early with only depth set, so the layout keeps its defaults whenever problem is set
    // here.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
        result.problem = colours + " are not true colour";
        return result;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // If several formats share the root depth the last one wins; if none does, bitsPerPixel and
    // scanlinePad keep what PixelLayout starts with.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen.root_depth) {
            result.layout.bitsPerPixel = f.data->bits_per_pixel;
            result.layout.scanlinePad = f.data->scanline_pad;
        }
    result.layout.redMask = visual->red_mask;
    result.layout.greenMask = visual->green_mask;
    result.layout.blueMask = visual->blue_mask;
    result.layout.mostSignificantByteFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    if (!isUsableLayout(result.layout))
        result.problem = colours + " are stored in " + std::to_string(result.layout.bitsPerPixel)
                         + "-bit pixels of a layout this program does not know";
    return result;
}

} // namespace vornakel
