#pragma once
// The canvas's arithmetic without a window: the view transform, zoom limits, grid snapping,
// fitting a box into the view and the grid lines. kbBaseCanvas uses it; tests call it directly.
#include <vector>

#include <wx/gdicmn.h>

#include "Object/kbObjectWithPropertiesPool.h"

class kbCanvasGeometry
{
public:
    /// A zoom of exactly 0 becomes 1; then clamped to [0.05, 100] / scale.
    static float ClampZoom(float zoom, float scale);
    /// Nearest grid point; a value exactly half a step past a grid point goes towards zero.
    /// A grid of 0 leaves the value unchanged.
    static double SnapToGrid(double v, double grid);
    /// The grid point when v lies less than a quarter step from it, else v.
    static double SnapToGridNear(double v, double grid);
    /// The quarter rule of a drag: past 0.75 of a step the next grid point, below 0.25 the
    /// grid point, in between unchanged.
    static double SnapQuarter(double v, double grid);

    /// Pixel to canvas units with client size (w, h), view centre and zoom.
    static wxRealPoint PixelToCanvas(double px, double py, double w, double h, double cx, double cy,
                                     double zoom);
    static wxRealPoint CanvasToPixel(double x, double y, double w, double h, double cx, double cy,
                                     double zoom);

    struct Fit
    {
        double centreX = 0.0;
        double centreY = 0.0;
        float zoom = 0.0F; ///< wanted zoom before clamping (0: nothing to fit)
        int counted = 0;   ///< objects taken (a drawing object first taken is not counted)
    };
    /// The view that fits the objects (all, or only the selected ones) into the client area;
    /// objects that cannot be picked are ignored.
    static Fit FitObjects(const kbObjectWithPropertiesPool& objects, bool all, double clientW,
                          double clientH, float currentZoom, float scale);

    /// Pixel positions of the horizontal (rows) and vertical (columns) grid lines.
    struct GridLines
    {
        std::vector<double> rows;
        std::vector<double> columns;
        double originX = 0.0; ///< pixel of canvas x 0
        double originY = 0.0;
        bool valid = false;
    };
    static GridLines ComputeGrid(float grid, float zoom, double width, double height, double viewX,
                                 double viewY);
};
