// The pictures library carries only its resources; this unit gives the archive a member.
namespace tarnivo::assets {
int PicturesAnchor() { return 0; }
}  // namespace tarnivo::assets
