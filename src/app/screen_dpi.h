// The screen's DPI, read once on first use and kept for the run, and the scaling of layout numbers
// given for 96 DPI. Qt already works in device-independent pixels, so the DPI read here is Qt's logical
// DPI of the primary screen: a layout scaled by it is scaled once, not again on top of Qt's own scaling.
#pragma once

// Fills the cache when it is empty (96 stays without a screen).
void InitDpi();
int GetDpiX();
int GetDpiY();
// MulDiv(n, dpi, 96) after InitDpi.
int ScaleDpiX(int n);
int ScaleDpiY(int n);
// Tests: sets the cache as if the screen had these DPI values.
void SetDpiForTest(int nDpiX, int nDpiY);
