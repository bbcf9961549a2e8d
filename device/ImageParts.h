#pragma once
// The transferable parts of a configuration image as units: a read that went
// through is taken into the image part by part.
namespace korvel {

class CDevConfig;

// Copies the part (TransferPart) of `source` into `target`; a modified source
// marks the target modified.
void CopyImagePart(CDevConfig& target, const CDevConfig& source, int part);

}  // namespace korvel
