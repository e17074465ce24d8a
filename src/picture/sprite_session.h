#pragma once
// One conversion session: the picture buffer, the canvas and the encoded
// sprite held, with the pipeline's steps (import, compose, generate). The window
// and the converter both drive one; neither keeps pipeline state of its own.
#include <optional>

#include "canvas_composition.h"
#include "bit_image.h"
#include "generator.h"
#include "picture_bits.h"
#include "picture_import.h"
#include "picture_mask.h"
#include "pixel_surface.h"

namespace bitloom {

// How large the canvas is: the window's fixed surface, which keeps what the
// last composition drew beyond a smaller sprite, or just the sprite's area
// (what a one-shot conversion needs, and much less to clear). The window's
// session also keeps each picture as it was imported, so that another rule
// can make it black and white again.
enum class CanvasExtent { Window, Sprite };

class SpriteSession {
public:
    explicit SpriteSession(CanvasExtent extent = CanvasExtent::Window);

    // The picture replaces the buffer's; returns the size the sprite takes from it.
    ImportSize Import(PixelSurface picture);
    bool HoldsPicture() const { return buffer_.holdsPicture; }

    // The rule that makes the picture black and white (the window's rule by
    // default), as the converter's --threshold and --dither apply it: to the
    // sprite's area of the picture as imported, before the import's own
    // threshold. Takes effect at the next composition; only a session that
    // keeps its pictures (the window's) can change it after an import.
    void SetPictureRule(const PictureBitsRule& rule) { rule_ = rule; }
    // How the picture meets the sprite's size (the default: as it is), made
    // before the rule, again for each sprite size; as SetPictureRule, only a
    // session that keeps its pictures fits them itself.
    void SetPictureFit(const PictureFit& fit) { fit_ = fit; }

    // Draws the sprite at the options' size onto the canvas. Before the first
    // import there is nothing to draw: returns false and changes nothing.
    bool Compose(const ResolvedOptions& options);

    // One generation through the one encoder: from the canvas (reRead) or
    // from the bytes held; the text is named name (empty: no labels).
    Result<GenerationResult> Generate(bool reRead, const ResolvedOptions& options, const std::string& name = {});

    // The mask plane (1 opaque) that generations whose layout has a mask
    // take; without one, they take every pixel as opaque.
    void SetMask(BitImage mask) { mask_ = std::move(mask); }
    const std::optional<BitImage>& Mask() const { return mask_; }
    // The sprite the last generation encoded: header and cells apart.
    const EncodedSprite& Held() const { return held_; }
    const PixelSurface& Canvas() const { return canvas_; }
    // The last import as it came (kept by the window's session only).
    const PixelSurface& Picture() const { return picture_; }
    const PictureBuffer& Buffer() const { return buffer_; }
    // The data bytes held: header and cells in order.
    const ByteString& PicData() const {
        return held_.header.empty() && held_.maskCells.empty() ? held_.cells.Bytes() : picData_;
    }

private:
    // Makes the buffer from the kept picture when the rule (or, under a rule
    // of its own, the sprite's size) differs from what made it.
    void ApplyRule(const SpriteSize& size);

    CanvasExtent extent_;
    PictureBuffer buffer_;
    PixelSurface picture_;        // the last import as it came (the window's session only)
    PictureBitsRule rule_;        // the rule asked for
    PictureBitsRule bufferRule_;  // the rule that made the buffer
    PictureFit fit_;              // the fit asked for
    PictureFit bufferFit_;        // the fit that made the buffer
    int ruleWidth_ = 0;           // the sprite area it was applied to (rules other than the window's)
    int ruleHeight_ = 0;
    PixelSurface canvas_;
    int drawnWidth_ = 0;   // the part of the canvas compositions have drawn on
    int drawnHeight_ = 0;
    EncodedSprite held_;
    std::optional<BitImage> mask_;
    ByteString picData_;  // the held bytes in one piece, when a size header or a mask's own cells come too
};

// A paste followed by a composition, without windows: the options at the size
// the texts give, read like the size fields (both empty: the import's size).
// With a rule, the part of the picture the sprite reads is made black and
// white by it first. With a mask rule, the session's mask is taken from the
// picture first (at the sprite's size). Returns the options with that size.
ResolvedOptions PrepareSprite(SpriteSession& session, PixelSurface picture, ResolvedOptions options,
                              std::string widthText, std::string heightText, const PictureBitsRule* rule = nullptr,
                              const MaskRule* maskRule = nullptr);

// The options at the size the texts give for a picture of pictureWidth x
// pictureHeight, as PrepareSprite takes it (both empty: the import's size).
ResolvedOptions SizedOptions(int pictureWidth, int pictureHeight, ResolvedOptions options, std::string widthText,
                             std::string heightText);

// PrepareSprite and a generation in one, for a picture that needs no rule and
// no mask: from its bits as the colour rule reads them (1 dark), the sprite
// composed (padding, inversion) and encoded as a session would, byte for byte.
Result<EncodedSprite> EncodeBitPicture(const BitImage& picture, const ResolvedOptions& options);

}  // namespace bitloom
