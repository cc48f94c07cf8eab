#pragma once

// Draws the entity registry into one presented picture per `render` call. No render list of its own:
// every pass walks the registry's component arrays. Everything runs on the game thread.
//
// Orientation: the projection has no Y flip and the viewport is not flipped, so off-screen targets
// hold the picture bottom row first; the full-screen quad maps NDC y = -1 to v = 1, so each post pass
// that samples with plain uv flips. The bright and blur passes undo that flip, only the composite
// into the swapchain image keeps it.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ClusterTypes.h"
#include "engine/renderer/ColorGrade.h"
#include "engine/renderer/CpuClusterLightCuller.h"
#include "engine/renderer/FrameCamera.h"
#include "engine/renderer/FrameProfile.h"
#include "engine/renderer/RendererSettings.h"
#include "engine/renderer/ShadowCasterMotion.h"
#include "engine/renderer/UniformData.h"
#include "engine/renderer/VegetationCulling.h"
#include "engine/rhi/Device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::renderer {

// The renderer's pipelines, render targets and fixed buffers, except the fast-path pipelines, the kept
// shadow depth texture and the vegetation instance buffer, which ForwardRendererFastPaths holds, and the
// top-down map's two capture targets and its texture, which ForwardRenderer holds itself. Each slot owns
// its object and destroys it when overwritten; members are destroyed in reverse order.
struct ForwardRendererGpuResources {
    std::unique_ptr<rhi::Pipeline> mainPipeline;
    std::unique_ptr<rhi::Pipeline> shadowPipeline;
    std::unique_ptr<rhi::Pipeline> waterPipeline;
    std::unique_ptr<rhi::Pipeline> skyPipeline;
    std::unique_ptr<rhi::Pipeline> rainPipeline;
    std::unique_ptr<rhi::Pipeline> textPipeline;
    std::unique_ptr<rhi::Pipeline> uiPipeline;
    std::unique_ptr<rhi::Pipeline> mainAlphaBlendPipeline;
    std::unique_ptr<rhi::Pipeline> mainAdditivePipeline;
    std::unique_ptr<rhi::Pipeline> unlitWeatherFxPipeline;
    std::unique_ptr<rhi::Pipeline> unlitAdditivePipeline;
    std::unique_ptr<rhi::Pipeline> spriteInstancedPipeline;
    std::unique_ptr<rhi::Texture> msaaDepthTarget;
    std::unique_ptr<rhi::Texture> msaaColorTarget;
    std::unique_ptr<rhi::Texture> shadowMap;
    std::unique_ptr<rhi::Pipeline> bloomBrightPipeline;
    std::unique_ptr<rhi::Pipeline> bloomBlurHPipeline;
    std::unique_ptr<rhi::Pipeline> bloomBlurVPipeline;
    std::unique_ptr<rhi::Pipeline> compositePipeline;
    std::unique_ptr<rhi::Pipeline> vegetationPipeline;
    std::unique_ptr<rhi::Pipeline> vegetationShadowPipeline;
    std::unique_ptr<rhi::Texture> sceneColorTarget;
    std::unique_ptr<rhi::Texture> bloomTargetA;
    std::unique_ptr<rhi::Texture> bloomTargetB;
    std::unique_ptr<rhi::Buffer> fullscreenQuadVertices; // 352 bytes: four 88-byte vertices
    std::unique_ptr<rhi::Buffer> fullscreenQuadIndices;  // six u32
    uint32_t bloomWidth = 0;
    uint32_t bloomHeight = 0;
    std::unique_ptr<rhi::Buffer> colorGradeBuffer; // 64 bytes
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    std::unique_ptr<rhi::ComputePipeline> clusterBoundsPipeline;
    std::unique_ptr<rhi::ComputePipeline> lightCullPipeline;
    std::unique_ptr<rhi::Buffer> clusterBoundsBuffer; // 32 bytes per cluster
    std::unique_ptr<rhi::Buffer> clusterGridBuffer;   // 36 bytes per cluster
    std::unique_ptr<rhi::Buffer> lightBuffer;         // 2048 bytes: 64 lights
    std::unique_ptr<rhi::Buffer> clusterParamsBuffer; // 112 bytes
    std::unique_ptr<rhi::Buffer> groundDetailBuffer;  // 16 bytes
    uint32_t tilesX = 0;
    uint32_t tilesY = 0;
};

// What the renderer keeps beside its resource set only to save work; the same ownership rules hold.
// Every pass works without any of it: a missing object sends the pass down its plain path.
struct ForwardRendererFastPaths {
    std::unique_ptr<rhi::Texture> keptShadowCasters; // the still casters' depth, made on first use
    // The main and vegetation pipelines without the point-light loop, for surfaces no point light reaches.
    std::unique_ptr<rhi::Pipeline> mainSunlitPipeline;
    std::unique_ptr<rhi::Pipeline> vegetationSunlitPipeline;
    // The two vegetation pipelines again with back faces culled, for levels whose back faces never show.
    std::unique_ptr<rhi::Pipeline> vegetationClosedPipeline;
    std::unique_ptr<rhi::Pipeline> vegetationSunlitClosedPipeline;
    // The main, vegetation and closed vegetation pipelines looping over all of the frame's point lights
    // instead of the pixel's cluster list, for frames with no more lights than a cluster can list.
    std::unique_ptr<rhi::Pipeline> mainAllLightsPipeline;
    std::unique_ptr<rhi::Pipeline> vegetationAllLightsPipeline;
    std::unique_ptr<rhi::Pipeline> vegetationAllLightsClosedPipeline;
    // The vegetation pass's visible instance matrices, rewritten every frame; grown on demand, kept.
    std::unique_ptr<rhi::Buffer> vegetationInstanceBuffer;
    uint64_t vegetationInstanceCapacity = 0; // matrices it holds
};

// Sizes of the renderer's fixed buffers.
inline constexpr uint64_t kFullscreenQuadVertexBytes = 352;
inline constexpr uint64_t kFullscreenQuadIndexBytes = 24;
inline constexpr uint64_t kColorGradeBufferBytes = 64;
inline constexpr uint64_t kLightBufferBytes = 2048;
inline constexpr uint64_t kClusterParamsBytes = 112;
inline constexpr uint64_t kGroundDetailBytes = 16;
inline constexpr uint32_t kShadowMapSize = 2048;
inline constexpr uint32_t kSceneSampleCount = 4;

// Counters of the last vegetation pass, reported every 300 passes. The first four count each batch that
// passes the batch tests as drawn whole at its level (the renderer's vegetationCulledInstances says how
// many of those instances the draws left out one by one).
struct VegetationFrameStats {
    uint32_t batches = 0;
    uint64_t instances = 0;
    uint64_t drawCalls = 0;
    uint64_t triangles = 0;
    uint32_t framesSinceReport = 0;
};

// Which mesh casters a shadow draw takes (ShadowCasterMotion decides which move).
enum class ShadowCasterSet : uint8_t { All, Still, Moving };

// What the shadow pass carries from frame to frame: which casters move, and what the kept depth
// (the fast paths' keptShadowCasters) and the shadow map hold.
struct ShadowMapCache {
    std::vector<ShadowCasterMotion> motion; // per MeshRenderer in dense order, kept for its capacity
    uint64_t keptSignature = 0;             // of the still casters drawn into the kept depth
    bool keptValid = false;
    uint64_t previousSignature = 0; // of the still casters last frame
    bool previousValid = false;
    bool mapHoldsKeptOnly = false; // the shadow map is a copy of the kept depth with nothing drawn over it
    bool deviceKeepsDepth = true;  // false once the device refused a depth copy or a keeping pass
};

// This frame's casters as the shadow pass sees them.
struct ShadowCasterSummary {
    uint64_t stillSignature = 0; // the sun's matrix, the pipelines and every still caster
    uint32_t still = 0;          // still mesh casters and vegetation casters
    uint32_t movingInBox = 0;    // moving mesh casters that may touch the shadow box
};

// The model shown inside a UI panel this frame; the HUD clears `enabled` every update and sets the
// whole request again while its panel is open.
struct UiModelPreviewRequest {
    ecs::Entity subjectEntity = 0;
    std::vector<ecs::Entity> extraEntities; // placed relative to the subject; 0 entries are skipped
    // Screen fractions: centre x, centre y (from the top), width, height.
    float viewportRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t uiSortOrder = 0;  // drawn before the first UI layer with a greater sort order
    float yawRadians = 0.0f;
    float lookAtHeightOffset = 0.0f; // metres added to the stage height for the camera and its target
    float framedHeight = 0.0f;       // metres of model height that fill the rectangle's height
    bool enabled = false;
};

// One preview draw: the entity and the index of its uniform buffer in uiModelPreviewUniformBuffers.
struct UiModelPreviewDrawEntry {
    ecs::Entity entity = 0;
    uint64_t bufferIndex = 0;
};

inline constexpr core::Vec3 kUiModelPreviewStageOrigin{0.0f, -1000.0f, 0.0f};
inline constexpr core::Vec3 kUiModelPreviewDirectionTowardKeyLight{0.35f, 0.55f, 0.75f}; // normalised on use
inline constexpr core::Vec3 kUiModelPreviewKeyLightColor{1.0f, 0.97f, 0.92f};

// The square of ground the top-down map shows; a span of 0 or less means no capture.
struct TopDownMapCaptureRegion {
    float centerX = 0.0f; // metres
    float centerZ = 0.0f; // metres
    float span = 0.0f;    // side of the square, metres
};

inline constexpr uint32_t kTopDownMapSize = 1024;
inline constexpr uint32_t kTopDownMapStableFramesNeeded = 30;
inline constexpr uint32_t kTopDownMapMinFramesBetweenCaptures = 600;
inline constexpr core::Vec3 kNorthIsImageUp{0.0f, 0.0f, -1.0f}; // world direction pointing up in the image

class ForwardRenderer {
public:
    // Stores both; creates no GPU object.
    ForwardRenderer(rhi::Device* device, std::string shaderDirectory);
    ~ForwardRenderer();
    ForwardRenderer(const ForwardRenderer&) = delete;
    ForwardRenderer& operator=(const ForwardRenderer&) = delete;

    // Creates every pipeline and fixed buffer, then the fast-path pipelines; a second call replaces them all.
    void init();
    void createPipelines();

    // Records, submits and presents one frame. A null swapchain texture (minimised window, lost surface)
    // records nothing and ends the frame without presenting: submitAndPresent(nullptr).
    void render(ecs::Registry& registry, rhi::Texture* swapchainTexture, uint32_t width, uint32_t height,
                float elapsedSeconds, float timeOfDay, float weatherIntensity, float rain);

    // Pipelines (ForwardRendererForwardPipelines, ...PostProcessPipelines, ...ComputePipelines).
    void createForwardPipelines();
    void createPostProcessPipelines();
    void createComputePipelinesAndBuffers();

    // Render targets and cluster set-up (ForwardRendererClusterSetup). True when the targets were
    // (re)created, false when they already had this size.
    bool createRenderTargets(uint32_t width, uint32_t height);
    ClusterParams makeClusterParams(uint32_t width, uint32_t height, const core::Mat4& view,
                                    uint32_t lightCount) const;
    void buildClusterBounds(uint32_t width, uint32_t height);
    void cullLightsIntoClusters(rhi::CommandBuffer* commandBuffer, uint32_t width, uint32_t height,
                                const core::Mat4& view);
    void bindClusterLightBuffers(rhi::CommandBuffer* commandBuffer);

    // Camera and lights (ForwardRendererCameraLights).
    FrameCamera resolveCamera(ecs::Registry& registry, uint32_t width, uint32_t height) const;
    FrameLights gatherLights(ecs::Registry& registry);
    core::Mat4 computeLightSpaceMatrix(const core::Vec3& sunPosition, const ViewFrustum& cameraFrustum) const;

    // Per-entity uniforms (ForwardRendererUniforms).
    void updateEntityUniforms(ecs::Registry& registry, const FrameCamera& camera, const core::Mat4& lightSpace,
                              const FrameLights& lights, float elapsedSeconds, float timeOfDay,
                              float weatherIntensity, float rain);
    void updateVegetationUniforms(ecs::Registry& registry);
    void updateUiModelPreviewUniforms(ecs::Registry& registry, uint32_t width, uint32_t height);

    // Passes, each in its own file.
    // Keeps the still casters' depth while the sun and they hold still: then only copies it into the map
    // and draws the moving casters over it (ForwardRendererShadowPass).
    void renderShadowPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry, const ShadowCasterView& view);
    // Draws every mesh caster that may touch the shadow box.
    void renderMeshShadowCasters(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                 const ShadowCasterView& view);
    // Updates shadowCache.motion and sums up the casters.
    ShadowCasterSummary summarizeShadowCasters(ecs::Registry& registry, const ShadowCasterView& view);
    void renderVegetationShadowPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                    const ShadowCasterView& view);
    void renderSkyPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    void renderOpaquePass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry, const ViewFrustum& frustum);
    void renderVegetationPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                              const ViewFrustum& frustum);
    void renderTransparentPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                               const ViewFrustum& frustum);
    // The mesh, its sub-meshes and its layers with the pipeline and uniform block already bound.
    void drawMeshRenderer(rhi::CommandBuffer* commandBuffer, const ecs::MeshRenderer& renderer,
                          uint32_t instanceCount);
    rhi::Pipeline* transparentPipelineFor(const ecs::MeshRenderer& renderer) const;
    // A lit renderer whose sub-meshes carry bounds: pieces outside the frustum are skipped, each other
    // piece gets the lit pipeline its own sphere calls for, and neighbouring pieces in the index buffer
    // that share pipeline and material go in one draw. Layers follow with `wholePipeline`.
    void drawLitSubMeshPieces(rhi::CommandBuffer* commandBuffer, const ecs::MeshRenderer& renderer,
                              const ecs::Transform& transform, const ViewFrustum& frustum,
                              rhi::Pipeline* wholePipeline);
    // Binds a scene pipeline with the shadow map, the renderer's uniform block and, for a lit one, the
    // cluster lights.
    void bindOpaquePipeline(rhi::CommandBuffer* commandBuffer, rhi::Pipeline* pipeline,
                            const ecs::MeshRenderer& renderer, bool lit);
    // `sunlit` (when it exists and is on) for a surface inside the sphere at `centre` that no point light
    // reaches, or for any surface when no point light is in view; else `withPointLights`, always while a
    // shadow diagnostic view is on. A null centre means the surface has no bounds.
    rhi::Pipeline* litSurfacePipeline(rhi::Pipeline* withPointLights, rhi::Pipeline* sunlit, const core::Vec3* centre,
                                      float radius) const;
    // Whether `sunlit` exists and may be used: switched on, and no shadow diagnostic view (which the sun-only
    // build does not have).
    bool sunOnlyShadingAvailable(const rhi::Pipeline* sunlit) const
    {
        return sunlitPipelinesEnabled && sunlit != nullptr && shadow.debugViewMode == 0;
    }
    // `clustered` (a pipeline with the point-light loop) or, in a frame with few enough lights and no shadow
    // diagnostic view, its all-lights twin when that exists.
    rhi::Pipeline* lightLoopPipeline(rhi::Pipeline* clustered) const;
    bool usesClusterLighting(const rhi::Pipeline* pipeline) const;
    void logVegetationFrameStatsPeriodically();
    // The frame's instance buffer holding visibleInstanceMatrices; null (the batches are drawn whole) when
    // there are none or no buffer can be had.
    rhi::Buffer* uploadVisibleVegetationInstances();
    // The draw distance that fades; 0 (no fade) while fading is switched off.
    bool culledVegetationLevel(const ecs::InstancedVegetationBatch& batch, const ecs::VegetationLodMesh& lod) const;
    float effectiveMaxDrawDistance(float distance) const { return drawDistanceFadeEnabled ? distance : 0.0f; }
    void renderTextPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    void renderHudPasses(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    // The overlay passes on their own, each doing nothing without its pipeline; renderHudPasses checks
    // and runs the sprite and cursor passes itself.
    void renderUIPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    void renderSpriteInstancedPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    void renderCursorPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);

    // UI model previews (ForwardRendererUiModelPreview). Drawn by the UI pass inside the scene pass.
    void renderUiModelPreview(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    // Entry `index`, creating 62496-byte uniform buffers until the list is long enough.
    rhi::Buffer* uiModelPreviewUniformBufferAt(uint64_t index);

    // Top-down map capture (ForwardRendererTopDownMapCapture). The HUD sets the region every frame.
    void setTopDownMapCaptureRegion(const TopDownMapCaptureRegion& region);
    uint64_t topDownMapSceneSignature(ecs::Registry& registry) const;
    FrameCamera topDownMapCamera() const;
    void renderTopDownMapScene(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    void createTopDownMapCaptureTargets();
    bool shouldCaptureTopDownMapThisFrame(ecs::Registry& registry);
    // The whole frame when a capture is due; submits and presents `commandBuffer`.
    void renderTopDownMapCaptureFrame(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                      rhi::Texture* swapchainTexture, uint32_t width, uint32_t height,
                                      float elapsedSeconds, float timeOfDay);

    // Bloom, composite and colour grade (ForwardRendererBloom, ForwardRendererColorGrade).
    void setColorGradePreset(int index);
    void setColorGradeOverride(const ColorGradeParams& params);
    ColorGradeParams activeColorGradeParams() const;
    void renderBloom(rhi::CommandBuffer* commandBuffer, rhi::Texture* target);
    void renderBloomGlow(rhi::CommandBuffer* commandBuffer);
    // Clears the glow without drawing it; renderBloom clears it itself.
    void clearBloomGlow(rhi::CommandBuffer* commandBuffer);
    void compositeSceneColor(rhi::CommandBuffer* commandBuffer, rhi::Texture* target, rhi::Texture* scene,
                             rhi::Texture* bloom, rhi::Buffer* gradeBuffer);

    ForwardRendererGpuResources gpu;
    rhi::Device* device = nullptr; // not owned
    std::string shaderDirectory;   // searched before "assets/shaders"
    std::shared_ptr<rhi::Texture> skyTexture;
    bool themeShadingFlag = false;
    WaterSettings water;
    ShadowSettings shadow;
    core::Vec4 groundDetailParams{22.0f, 0.3f, 15.0f, 45.0f}; // mirrored in groundDetailBuffer
    int32_t colorGradePresetIndex = 1; // 0..3, or -1 for colorGradeOverride
    ColorGradeParams colorGradeOverride = kDefaultColorGradeParams;
    bool colorGradeDirty = true;
    bool bloomEnabled = true;
    float fieldOfViewDegrees = 45.0f;
    bool topDownMapCaptureSuppressed = false;
    std::unique_ptr<UniformData> uniformScratch; // allocated by the first frame
    core::Vec4 playerFocus;
    float playerFocusHeight = 0.0f;
    CpuClusterLightCuller cpuCuller; // culls when the device has no compute shaders
    std::vector<LightData> pointLights;
    VegetationFrameStats vegetationStats;
    UiModelPreviewRequest uiModelPreviewRequest;
    std::vector<UiModelPreviewDrawEntry> uiModelPreviewDrawList; // rebuilt every frame
    std::vector<std::unique_ptr<rhi::Buffer>> uiModelPreviewUniformBuffers; // grown on demand, kept
    bool topDownMapCaptureEnabled = false;
    TopDownMapCaptureRegion topDownMapRegion;
    std::unique_ptr<rhi::Texture> topDownMapColorTarget; // 1024 x 1024 BGRA8, 4 samples; from the first capture on
    std::unique_ptr<rhi::Texture> topDownMapDepthTarget; // 1024 x 1024 depth, 4 samples; from the first capture on
    std::shared_ptr<rhi::Texture> topDownMapTexture;     // the last capture (resolve target); the HUD shares it
    bool topDownMapCaptured = false;
    uint64_t topDownMapCapturedSignature = 0;
    uint64_t topDownMapLastSignature = 0;
    uint32_t topDownMapStableFrames = 0;
    uint32_t topDownMapFramesSinceCapture = kTopDownMapMinFramesBetweenCaptures; // saturates at 600
    bool previousFrameValid = false;
    bool drawDistanceFadeEnabled = true;
    ShadowMapCache shadowCache; // the shadow pass's state between frames (still casters, kept depth)
    // Off: every visible vegetation batch is drawn whole from its own instance buffer, nearest batch first
    // (for measuring what culling instances one by one saves).
    bool vegetationInstanceCullingEnabled = true;
    // Of the last vegetation pass: instances counted in vegetationStats that the draws left out one by one.
    uint64_t vegetationCulledInstances = 0;
    // Off: the opaque and vegetation passes always shade with the point-light loop (for measuring and
    // comparing what the sun-only pipelines save).
    bool sunlitPipelinesEnabled = true;
    // Off: lit surfaces always find their point lights through the pixel's cluster (for measuring and
    // comparing what looping over all of a frame's few lights saves).
    bool allLightsLoopEnabled = true;
    // Off: closed vegetation keeps its back faces too (to measure what culling them saves).
    bool backFaceCullingEnabled = true;
    // Off: sub-meshes with their own bounds draw as the whole mesh does, never culled or lit one by one
    // (for measuring what the pieces save).
    bool subMeshBoundsEnabled = true;
    bool pointLightsInView = true; // this frame's: some point light's sphere meets the view frustum
    // This frame's: it has no more point lights than a cluster lists, and the all-lights loop is on.
    bool allLightsLoop = false;
    FrameProfiler profiler; // timestamps around every pass while enabled

private:
    friend struct ForwardRendererInternals; // tests' window onto the fast paths

    // The fast-path pipelines, after the three creation calls: "main_sunlit" and "main_all_lights" and
    // the variants of "main". Each result replaces its slot.
    void createFastPathPipelines();

    // A visible renderer or batch (index in its component array) and its distance from the camera.
    struct DrawDistance {
        float distance;
        uint32_t index;
    };

    void drawFullscreenQuad(rhi::CommandBuffer* commandBuffer);
    // Clears `target` and draws the set's mesh casters and all vegetation casters into it.
    void renderShadowCastersInto(rhi::CommandBuffer* commandBuffer, rhi::Texture* target, ecs::Registry& registry,
                                 const ShadowCasterView& view, ShadowCasterSet set);
    // The sprite and cursor passes without their pipeline checks: renderHudPasses checks and runs them.
    void drawSpriteInstances(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    void drawCursors(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry);
    // Still and Moving follow the classification summarizeShadowCasters made this frame.
    void renderMeshShadowCasterSet(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                   const ShadowCasterView& view, ShadowCasterSet set);
    void uploadClusterGridDirtyRange();

    std::vector<const ecs::MeshRenderer*> uiLayerDrawOrder; // the UI pass's sort list, kept for its capacity
    std::vector<DrawDistance> visibleOpaque;                // the opaque pass's draw order, kept likewise
    std::vector<DrawDistance> visibleVegetation;            // the vegetation pass's visible batches, kept likewise
    // One batch to draw: its index, level, and its instances' range in visibleInstanceMatrices when it
    // culls them one by one (else all of its own buffer).
    struct VegetationDraw {
        float distance = 0.0f; // to its nearest drawn instance, else to the batch's sphere
        uint32_t batchIndex = 0;
        int32_t level = 0;
        bool compacted = false;
        uint32_t firstInstance = 0;
        uint32_t instanceCount = 0;
    };
    std::vector<VegetationDraw> vegetationDraws;
    std::vector<VisibleInstance> visibleInstances; // one batch's culling result
    std::vector<core::Mat4> visibleInstanceMatrices;
    uint64_t vegetationInstanceBufferFailedCount = 0; // no buffer for this many could be had: not asked again
    ForwardRendererFastPaths fast;
};

namespace detail {

// Sphere test of one renderer against the camera frustum (instance bounds when it has instance
// matrices, else its Transform's position and scaled radius).
bool passesFrustumCull(ecs::Registry& registry, ecs::Entity entity, const ecs::MeshRenderer& renderer,
                       const ViewFrustum& frustum);

// Reads "<name>.spv" from `overrideDirectory` (when not empty) or else from "assets/shaders/".
bool loadActiveLanguageShaderSource(const char* name, const std::string& overrideDirectory, std::string& out);

// The shader's bytes with the renderer's placeholders substituted; empty when the file was not found.
std::string loadForwardRendererShaderSource(const char* name, const std::string& overrideDirectory);

} // namespace detail

} // namespace vendrel::renderer
