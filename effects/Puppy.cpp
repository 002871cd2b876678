/*
 * Fills in the puppy's files, mirroring and scale, and leaves the building of both skeletons to
 * addSkeletonPair.
 */
#include "effects/Puppy.hpp"

#include "shell/Layout.hpp"

SkeletonPair addPuppy(eng::Node& layer, const PuppyLook& look) {
    // The negative x scale does the mirroring. 0.252 against 0.25 makes the shadow 0.8 % larger,
    // and with loop false the first animation is not repeated.
    return addSkeletonPair(layer, {.body = "puppy.json",
                                   .bodyAtlas = "puppy.atlas",
                                   .shadow = "spuppy.json",
                                   .shadowAtlas = "spuppy.atlas",
                                   .track = look.track,
                                   .first = look.first,
                                   .loop = false,
                                   .skin = look.skin,
                                   .at = look.at,
                                   .bodyScale = {-0.25f * POSX(), 0.25f * POSY()},
                                   .shadowScale = {-0.252f * POSX(), 0.252f * POSY()},
                                   .bodyZ = look.bodyZ,
                                   .shadowZ = look.shadowZ});
}
