using OrvixEngine;

namespace OrvixEngine.UI
{
    // The controls' image halves: the selectable's sprite swap and the
    // slider's filled fill.
    public partial class Selectable
    {
        // Assigns without comparison or refresh.
        public Image stateImage
        {
            get { return m_StateGraphic as Image; }
            set { m_StateGraphic = value; }
        }

        partial void SwapStateSprite(Sprite sprite)
        {
            Image image = stateImage;
            if (image != null)
                image.overrideSprite = sprite;
        }
    }

    public partial class Slider
    {
        Image m_FillImage; // the Image on the fill's object, when there is one

        partial void CacheFillImage()
        {
            m_FillImage = m_FillTarget.GetComponent<Image>();
        }

        partial void ForgetFillImage()
        {
            m_FillImage = null;
        }

        partial void ApplyFillImage(float amount, ref bool handled)
        {
            if (m_FillImage == null || m_FillImage.drawMode != ImageDrawMode.Filled)
                return;
            m_FillImage.fillFraction = amount;
            handled = true;
        }
    }
}
