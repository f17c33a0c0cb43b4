// The 80 x 25 text screen left behind when the viewer ends.
#pragma once

class CResource;

// Copies "end_txt.ans" into colour text memory (physical 0xB8000).
void WriteExitScreen(CResource& resources);
