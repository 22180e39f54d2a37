// The text layer's state as a whole: the line store and its pool, the
// window's place in the document, the repeat count and the document's name.
#pragma once

// Every record of the layer back to its value when the process starts (no
// document: reset_document makes one), and its hooks to their defaults.
// Nothing may still hold pool blocks: the files layer's streams are closed
// first.
void reset_text_state();
