// The intro and outro covers: a full-screen picture shown until its time
// runs out, a key is waiting or the left button is clicked.
#pragma once

class CResource;
class CVideo;
class CMouse;

// Shows "s_cover.btm" and starts the first tune after a 50 ms pause.
void ShowIntroCover(CResource& resources, CVideo& video, CMouse& mouse);
// Shows "s_endcov.btm".
void ShowOutroCover(CResource& resources, CVideo& video, CMouse& mouse);
