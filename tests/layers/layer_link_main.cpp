// Linked with every object of one layer and, as needed, the layers below
// it: that it links at all shows the layer needs nothing above it.
int main()
{
    return 0;
}
