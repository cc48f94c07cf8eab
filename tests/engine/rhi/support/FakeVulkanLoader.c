/* A library named like the Vulkan loader that lacks vkGetInstanceProcAddr, as some broken installs do. */
int vendrelFakeVulkanLoaderMarker(void)
{
    return 0;
}
